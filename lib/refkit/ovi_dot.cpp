// Inner product, summed strictly from the first element upwards so that
// results do not depend on the vector length's alignment or the compiler.
#include "ovi_kit.h"

extern "C" double ovi_dot(int n, const double *x, const double *y) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += x[i] * y[i];
  return sum;
}
