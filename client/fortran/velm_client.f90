! Interfaces of the client library's Fortran entry points, for Fortran
! callers (`use velm_client`). Arguments go by reference; the hidden length of a
! CHARACTER argument is added by the compiler. Elements are passed as raw
! storage (assumed type), so any kind matching the precision code will do.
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
    subroutine velm_put_scalar(name, data, prec, ierr)
      character(len=*), intent(in) :: name
      type(*), intent(in) :: data(*)
      integer, intent(in) :: prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_row_vector(name, data, n, prec, ierr)
      character(len=*), intent(in) :: name
      type(*), intent(in) :: data(*)
      integer, intent(in) :: n, prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_column_vector(name, data, n, prec, ierr)
      character(len=*), intent(in) :: name
      type(*), intent(in) :: data(*)
      integer, intent(in) :: n, prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_cubic_array(name, data, d1, d2, d3, prec, ierr)
      character(len=*), intent(in) :: name
      type(*), intent(in) :: data(*)
      integer, intent(in) :: d1, d2, d3, prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_matrix(name, data, m, n, prec, ierr)
      character(len=*), intent(in) :: name
      type(*), intent(in) :: data(*)
      integer, intent(in) :: m, n, prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_put_matrix_crs(name, val, m, n, nnz, row_ptr, col_idx, prec, ierr)
      character(len=*), intent(in) :: name
      type(*), intent(in) :: val(*)
      integer, intent(in) :: m, n, nnz, row_ptr(*), col_idx(*), prec
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_matrix(name, data, ierr)
      character(len=*), intent(in) :: name
      type(*) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_matrix_crs(name, val, row_ptr, col_idx, ierr)
      character(len=*), intent(in) :: name
      type(*) :: val(*)
      integer :: row_ptr(*), col_idx(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_scalar(name, data, ierr)
      character(len=*), intent(in) :: name
      type(*) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_row_vector(name, data, ierr)
      character(len=*), intent(in) :: name
      type(*) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_column_vector(name, data, ierr)
      character(len=*), intent(in) :: name
      type(*) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
    subroutine velm_get_cubic_array(name, data, ierr)
      character(len=*), intent(in) :: name
      type(*) :: data(*)
      integer, intent(out) :: ierr
    end subroutine
  end interface
end module velm_client
