! Sends a dense 4x4 matrix and a vector, solves on the server, splits the
! matrix there into its lower, diagonal and upper parts and prints them.
! A part the server does not hold leaves the array as it was, and it is
! printed all the same.
program ftndemo_split
  use velm_client
  implicit none

  interface
    subroutine print_matrix(name, v, m, n)
      character(len=*), intent(in) :: name
      integer, intent(in) :: m, n
      double precision, intent(in) :: v(m, n)
    end subroutine
    subroutine print_column_vector(name, v, n)
      character(len=*), intent(in) :: name
      integer, intent(in) :: n
      double precision, intent(in) :: v(n)
    end subroutine
  end interface

  integer, parameter :: n = 4
  character(len=1), parameter :: parts(3) = ['L', 'D', 'U']
  double precision :: a(n, n), b(n)
  integer :: i, k, ierr

  do k = 1, n
    do i = 1, n
      a(i, k) = 4 * (i - 1) + k
    end do
  end do
  do i = 1, n
    b(i) = 2 * i - 1
  end do

  call velm_init(ierr)
  call velm_put_matrix('A', a, n, n, velm_double, ierr)
  call velm_put_column_vector('b', b, n, velm_double, ierr)
  call velm_exec('x = A \ b', ierr)
  call print_column_vector('b', b, n)

  ! A get cannot be bounded here: the parts first hold empty compressed-row
  ! matrices, which the get refuses, so a failed split cannot leave a larger
  ! part of an earlier client to be written past the end of the array.
  call velm_exec('L = zeros(2, 2); D = L; U = L; split(A, L, D, U)', ierr)
  do k = 1, size(parts)
    call velm_get_matrix(parts(k), a, ierr)
    call print_matrix(parts(k), a, n, n)
  end do
  call velm_finalize(ierr)
end program ftndemo_split
