! The print routines of ftndemo_split: a heading with the variable's name,
! then one line per element (a matrix column by column).
subroutine print_matrix(name, v, m, n)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(in) :: m, n
  double precision, intent(in) :: v(m, n)
  integer :: i, j

  write (*, '(''MATRIX "'', A, ''"'')') name
  do j = 1, n
    do i = 1, m
      write (*, '(''  v.d['',I1,'','',I1,''] = '', F9.6)') i, j, v(i, j)
    end do
  end do
end subroutine print_matrix

subroutine print_column_vector(name, v, n)
  implicit none
  character(len=*), intent(in) :: name
  integer, intent(in) :: n
  double precision, intent(in) :: v(n)
  integer :: i

  write (*, '(''COLUMN VECTOR "'', A, ''"'')') name
  do i = 1, n
    write (*, '(''  v.d['',I1,''] = '', F9.6)') i, v(i)
  end do
end subroutine print_column_vector
