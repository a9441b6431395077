// Elapsed-time clock for the stand-alone programs: seconds on a monotonic
// clock from an arbitrary origin, so only differences are meaningful.
// wtime_ is the same clock for Fortran callers.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

double wtime(void);
double wtime_(void);

#ifdef __cplusplus
}
#endif
