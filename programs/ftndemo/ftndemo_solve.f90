! Sends the tridiagonal -1, 2, -1 matrix of order 500 in compressed-row form
! with 1-based indices, solves on the server (the solution is all -1),
! fetches the solution and checks the residual here.
program ftndemo_solve
  use, intrinsic :: ieee_arithmetic, only: ieee_value, ieee_quiet_nan
  use velm_client
  implicit none

  interface
    double precision function wtime()
    end function
  end interface

  integer, parameter :: n = 500, nnz = 3 * n - 2
  double precision :: val(nnz), b(n), x(n), t, r, sum
  integer :: col_idx(nnz), row_ptr(n + 1)
  integer :: i, j, k, ierr

  k = 0
  do i = 1, n
    row_ptr(i) = k + 1
    if (i > 1) call add_entry(i - 1, -1.0d0)
    call add_entry(i, 2.0d0)
    if (i < n) call add_entry(i + 1, -1.0d0)
  end do
  row_ptr(n + 1) = k + 1
  b = 0.0d0
  b(1) = -1.0d0
  b(n) = -1.0d0
  x = 0.0d0

  t = wtime()
  call velm_init(ierr)
  call velm_put_matrix_crs('A', val, n, n, nnz, row_ptr, col_idx, velm_double, ierr)
  call velm_put_column_vector('b', b, n, velm_double, ierr)
  ! A get cannot be bounded here: x first holds an empty compressed-row
  ! matrix, which the get refuses, so a failed solve cannot leave a longer
  ! x of an earlier client to be written past the end of this one.
  call velm_exec('x = zeros(2, 2); x = A \ b', ierr)
  call velm_get_column_vector('x', x, ierr)
  if (ierr /= 0) x = ieee_value(x, ieee_quiet_nan)
  call velm_finalize(ierr)
  t = wtime() - t
  write (*, '(F7.5, ''s'')') t

  sum = 0.0d0
  do j = 1, n
    r = b(j)
    do k = row_ptr(j), row_ptr(j + 1) - 1
      r = r - x(col_idx(k)) * val(k)
    end do
    sum = sum + r * r
  end do
  write (*, '(''||b-Ax|| = '', e13.7e2)') sqrt(sum)

contains

  subroutine add_entry(column, value)
    integer, intent(in) :: column
    double precision, intent(in) :: value
    k = k + 1
    col_idx(k) = column
    val(k) = value
  end subroutine add_entry
end program ftndemo_solve
