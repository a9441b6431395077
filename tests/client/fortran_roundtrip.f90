! Puts and gets values of every kind and precision through the Fortran entry
! points of the client library and checks that they come back unchanged.
! Prints one line per failure and "round trips: ok" at the end; exits with
! status 1 after any failure. Expects the server variable "fromc" to hold
! the column vector [1, 2, 3] (double), put there by a C caller. With the
! argument "crs" it also puts the compressed-row matrix "sf" (1-based
! indices) and gets it back.
program fortran_roundtrip
  use velm_client
  implicit none

  ! Precision codes and their element sizes in bytes.
  integer, parameter :: precs(6) = [1, 2, 4, 8, 16, 32]
  integer, parameter :: sizes(6) = [4, 8, 8, 16, 4, 8]
  integer, parameter :: n = 5, d1 = 2, d2 = 3, d3 = 4
  integer :: failures = 0
  integer :: ierr, p
  character(len=8) :: option

  call velm_init(ierr)
  if (ierr /= 0) then
    print '(a)', 'FAIL: velm_init'
    stop 1
  end if

  do p = 1, 6
    call kinds_in_precision(precs(p), sizes(p))
  end do
  call typed_values()
  call dense_matrix()
  call get_command_argument(1, option)
  if (option == 'crs') call compressed_row_matrix()
  call names_and_errors()

  call velm_finalize(ierr)
  call check(ierr == 0, 'velm_finalize')
  if (failures > 0) stop 1
  print '(a)', 'round trips: ok'

contains

  subroutine check(ok, what)
    logical, intent(in) :: ok
    character(len=*), intent(in) :: what
    if (.not. ok) then
      print '(2a)', 'FAIL: ', what
      failures = failures + 1
    end if
  end subroutine

  ! Distinct bytes for every element and precision.
  subroutine fill(bytes, seed)
    integer(1), intent(out) :: bytes(:)
    integer, intent(in) :: seed
    integer :: k
    do k = 1, size(bytes)
      bytes(k) = int(mod(k * 37 + seed * 11, 251) - 125, 1)
    end do
  end subroutine

  ! A scalar, a row and a column vector and a cubic array in one precision,
  ! carried as raw bytes: the library moves elements without reading them.
  subroutine kinds_in_precision(prec, esize)
    integer, intent(in) :: prec, esize
    integer(1) :: sent(esize * d1 * d2 * d3), got(esize * d1 * d2 * d3 + esize)
    character(len=16) :: what

    write (what, '(a,i0)') 'precision ', prec
    got = 0
    call fill(sent, prec)
    call velm_put_scalar('s', sent, prec, ierr)
    call check(ierr == 0, 'put scalar, ' // what)
    call velm_get_scalar('s', got, ierr)
    call check(ierr == 0 .and. all(got(1:esize) == sent(1:esize)), 'get scalar, ' // what)
    call check(all(got(esize + 1:) == 0), 'get scalar wrote past the value, ' // what)

    got = 0
    call velm_put_row_vector('r', sent, n, prec, ierr)
    call check(ierr == 0, 'put row vector, ' // what)
    call velm_get_row_vector('r', got, ierr)
    call check(ierr == 0 .and. all(got(1:n * esize) == sent(1:n * esize)), &
               'get row vector, ' // what)
    call check(all(got(n * esize + 1:) == 0), 'get row vector wrote too far, ' // what)

    got = 0
    call velm_put_column_vector('c', sent, n, prec, ierr)
    call check(ierr == 0, 'put column vector, ' // what)
    call velm_get_column_vector('c', got, ierr)
    call check(ierr == 0 .and. all(got(1:n * esize) == sent(1:n * esize)), &
               'get column vector, ' // what)

    got = 0
    call velm_put_cubic_array('a', sent, d1, d2, d3, prec, ierr)
    call check(ierr == 0, 'put cubic array, ' // what)
    call velm_get_cubic_array('a', got, ierr)
    call check(ierr == 0 .and. all(got(1:size(sent)) == sent), 'get cubic array, ' // what)
    call check(all(got(size(sent) + 1:) == 0), 'get cubic array wrote too far, ' // what)
  end subroutine

  ! Values as a Fortran program holds them.
  subroutine typed_values()
    complex(8) :: z(3), z2(3)
    integer(8) :: big(2, 3, 4), big2(2, 3, 4)
    real(8) :: x(3)
    integer :: k

    z = [(cmplx(k, -k, 8), k = 1, 3)]
    call velm_put_row_vector('z', z, 3, 8, ierr)
    call check(ierr == 0, 'put complex(8) row vector')
    z2 = 0
    call velm_get_column_vector('z', z2, ierr)
    call check(ierr == 0 .and. all(z2 == z), 'get complex(8) row vector as column')

    big = reshape([(int(k, 8) * 100000000000_8, k = 1, 24)], [2, 3, 4])
    call velm_put_cubic_array('big', big, 2, 3, 4, 32, ierr)
    call check(ierr == 0, 'put integer(8) cubic array')
    big2 = 0
    call velm_get_cubic_array('big', big2, ierr)
    call check(ierr == 0 .and. all(big2 == big), 'get integer(8) cubic array')

    x = 0
    call velm_get_column_vector('fromc', x, ierr)
    call check(ierr == 0 .and. all(x == [1d0, 2d0, 3d0]), 'get the vector a C caller put')
  end subroutine

  subroutine dense_matrix()
    real(8) :: a(3, 2), b(3, 2)
    integer :: k

    a = reshape([(real(k, 8), k = 1, 6)], [3, 2])
    call velm_put_matrix('dense', a, 3, 2, 2, ierr)
    call check(ierr == 0, 'put dense matrix')
    b = 0
    call velm_get_matrix('dense', b, ierr)
    call check(ierr == 0 .and. all(b == a), 'get dense matrix')
  end subroutine

  ! 3 x 3: [1 0 2; 0 3 0; 4 0 5], indices counted from 1.
  subroutine compressed_row_matrix()
    integer :: row_ptr(4) = [1, 3, 4, 6], col_idx(5) = [1, 3, 2, 1, 3]
    complex(4) :: val(5) = [(1, 1), (2, 0), (3, 0), (4, 0), (5, -1)]
    integer :: rp(4), ci(5)
    complex(4) :: v(5)

    call velm_put_matrix_crs('sf', val, 3, 3, 5, row_ptr, col_idx, 4, ierr)
    call check(ierr == 0, 'put compressed-row matrix')
    rp = 0
    ci = 0
    v = 0
    call velm_get_matrix_crs('sf', v, rp, ci, ierr)
    call check(ierr == 0, 'get compressed-row matrix')
    call check(all(rp == row_ptr) .and. all(ci == col_idx), 'compressed-row indices from 1')
    call check(all(v == val), 'compressed-row values')
  end subroutine

  subroutine names_and_errors()
    character(len=8) :: padded
    real(4) :: v(2), w(2)

    ! A blank-padded name reaches the server as the name and its blanks;
    ! the server reads the name up to the first blank.
    padded = 'p'
    v = [1.5, 2.5]
    call velm_put_column_vector(padded, v, 2, 1, ierr)
    call check(ierr == 0, 'put under a blank-padded name')
    w = 0
    call velm_get_column_vector('p', w, ierr)
    call check(ierr == 0 .and. all(w == v), 'get by the name without its blanks')

    call velm_get_scalar('never_assigned', w, ierr)
    call check(ierr == -1, 'get of an unknown name fails')
    call velm_get_scalar('r', w, ierr)
    call check(ierr == -1, 'get of a vector into a scalar fails')
    call velm_get_scalar('s', w, ierr)
    call check(ierr == 0, 'the connection is in step after the refusals')

    call velm_exec('', ierr)
    call check(ierr == 0, 'empty exec')
    call velm_exec(repeat(' ', 4097), ierr)
    call check(ierr == -1, 'exec of 4097 characters is refused')
  end subroutine

end program
