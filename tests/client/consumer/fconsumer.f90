! Uses the installed Fortran interfaces and calls the library without a server.
program fconsumer
  use velm_client
  implicit none
  integer :: ierr

  call velm_exec('x = 1', ierr)
  if (ierr /= -1) stop 1
  print '(a)', 'fortran consumer: ok'
end program fconsumer
