! Interfaces of the client library's Fortran entry points that the demos
! call, and of the wall clock wtime. Arguments go by reference; the hidden
! length of a CHARACTER argument is added by the compiler.
module velm_client
  implicit none

  integer, parameter :: velm_double = 2

  interface
    subroutine velm_init(ierr)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_finalize(ierr)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_exec(cmd, ierr)
      character(len=*), intent(in) :: cmd
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_column_vector(name, data, n, prec, ierr)
      character(len=*), intent(in) :: name
      double precision, intent(in) :: data(*)
      integer, intent(in) :: n, prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_matrix(name, data, m, n, prec, ierr)
      character(len=*), intent(in) :: name
      double precision, intent(in) :: data(*)
      integer, intent(in) :: m, n, prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_matrix_crs(name, val, m, n, nnz, row_ptr, col_idx, prec, ierr)
      character(len=*), intent(in) :: name
      double precision, intent(in) :: val(*)
      integer, intent(in) :: m, n, nnz, prec
      integer, intent(in) :: row_ptr(*), col_idx(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_column_vector(name, data, ierr)
      character(len=*), intent(in) :: name
      double precision, intent(inout) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_matrix(name, data, ierr)
      character(len=*), intent(in) :: name
      double precision, intent(inout) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
    double precision function wtime()
    end function
  end interface
end module velm_client
