// LAPACK and BLAS report illegal arguments through xerbla_, whose reference
// version stops the process. The server keeps running: report and return.
#include <cstddef>

#include "velm/diag.h"
#include "velm/velm.h"

extern "C" VELM_EXPORT void xerbla_(const char *routine, const int *argument, size_t length)
{
    velm::report_from("xerbla", "on entry to %.*s parameter number %d had an illegal value",
                      (int)length, routine, *argument);
}
