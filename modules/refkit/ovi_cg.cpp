// Unpreconditioned conjugate gradient on an ovi_matrix of any format.
#include <cmath>
#include <cstdio>

#include "ovi_kit.h"

extern "C" int ovi_cg(const double *b, double *x, double *work, const double *rparam,
                      int *iparam, const ovi_matrix *A) {
  const int n = A->n;
  const double tolerance = rparam[0];
  const int max_iterations = iparam[0];
  const bool trace = iparam[2] != 0;
  double *r = work;
  double *z = work + n;
  double *p = work + 2 * static_cast<long>(n);
  double *q = work + 3 * static_cast<long>(n);

  ovi_copy(n, b, r);
  if (ovi_dot(n, x, x) != 0.0) {
    ovi_matvec(-1.0, A, x, 1.0, r);
    // Absolute test for a start that is already good enough; the iteration
    // count is deliberately left as it came in.
    if (ovi_nrm2(n, r) <= tolerance) return OVI_CONVERGED;
  }
  const double b_norm = std::sqrt(ovi_dot(n, b, b));
  const double inverse_b_norm = b_norm == 0.0 ? 1.0 : 1.0 / b_norm;

  ovi_setv(n, 0.0, p);
  double rho_old = 1.0;
  for (int k = 1; k <= max_iterations; ++k) {
    ovi_copy(n, r, z);  // z := M^-1 r with M = I
    const double rho = ovi_dot(n, r, z);
    ovi_xpay(n, z, rho / rho_old, p);
    ovi_matvec(1.0, A, p, 0.0, q);
    const double alpha = rho / ovi_dot(n, p, q);
    ovi_axpy(n, alpha, p, x);
    ovi_axpy(n, -alpha, q, r);
    const double residual = std::sqrt(ovi_dot(n, r, r)) * inverse_b_norm;
    if (trace) std::printf("iter: %5d  residual = %e\n", k, residual);
    if (residual <= tolerance) {
      iparam[0] = k;
      return OVI_CONVERGED;
    }
    rho_old = rho;
  }
  return OVI_MAXITER;
}
