// The axpy family of vector updates.
#include "ovi_kit.h"

extern "C" void ovi_axpy(int n, double a, const double *x, double *y) {
  for (int i = 0; i < n; ++i) y[i] = a * x[i] + y[i];
}

extern "C" void ovi_xpay(int n, const double *x, double a, double *y) {
  for (int i = 0; i < n; ++i) y[i] = x[i] + a * y[i];
}

extern "C" void ovi_axpyz(int n, double a, const double *x, const double *y, double *z) {
  for (int i = 0; i < n; ++i) z[i] = a * x[i] + y[i];
}
