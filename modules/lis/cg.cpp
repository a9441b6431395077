// Conjugate gradient, preconditioned.
#include "solve_context.h"

namespace lis {

// Improves the caller's x in place, so x holds the latest iterate on a breakdown or at the limit
// too.
outcome solve_cg(const solve_context &c, const double *b, double *x) {
  const int n = c.A.n();
  std::vector<double> r(n), z(n), p(n), q(n);
  if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
  c.M.apply(r.data(), z.data());
  copy(n, z.data(), p.data());
  double rho = dot(n, r.data(), z.data());
  // This rho would drive iteration 1, so a breakdown is charged there; rho_next below is charged
  // to k + 1 likewise.
  if (breaks_down(rho)) return c.mon.breakdown(1);
  for (int k = 1; k <= c.mon.maxiter(); ++k) {
    c.A.apply(p.data(), q.data());
    const double pq = dot(n, p.data(), q.data());
    if (breaks_down(pq)) return c.mon.breakdown(k);
    const double alpha = rho / pq;
    axpy(n, alpha, p.data(), x);
    const double rr = subtract_norm2(n, alpha, q.data(), r.data());
    if (auto done = c.mon.step(k, std::sqrt(rr))) return *done;
    c.M.apply(r.data(), z.data());
    const double rho_next = dot(n, r.data(), z.data());
    if (breaks_down(rho_next)) return c.mon.breakdown(k + 1);
    // Needs both the old rho and the old direction in p, so rho is replaced only afterwards.
    xpay(n, z.data(), rho_next / rho, p.data());
    rho = rho_next;
  }
  return c.mon.limit();
}

}  // namespace lis
