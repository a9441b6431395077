// Euclidean norm by a running scaled sum of squares, which neither
// overflows for huge elements nor underflows for tiny ones.
#include <cmath>

#include "ovi_kit.h"

extern "C" double ovi_nrm2(int n, const double *x) {
  double scale = 0.0;
  double ssq = 1.0;
  for (int i = 0; i < n; ++i) {
    if (x[i] == 0.0) continue;
    const double t = std::fabs(x[i]);
    if (scale < t) {
      const double ratio = scale / t;
      ssq = 1.0 + ssq * ratio * ratio;
      scale = t;
    } else {
      const double ratio = t / scale;
      ssq += ratio * ratio;
    }
  }
  return scale * std::sqrt(ssq);
}
