// Scaling and filling of vectors.
#include "ovi_kit.h"

extern "C" void ovi_scal(int n, double a, double *x) {
  for (int i = 0; i < n; ++i) x[i] = a * x[i];
}

extern "C" void ovi_setv(int n, double v, double *x) {
  for (int i = 0; i < n; ++i) x[i] = v;
}
