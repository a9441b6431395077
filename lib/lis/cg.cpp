// Conjugate gradient, preconditioned.
#include "solve_context.h"

namespace lis {

// Without a preconditioner zr points at r itself, which saves a vector, the application of M and a
// dot product, because rho is then the squared residual norm.
outcome solve_cg(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n();
    const bool plain = c.M.is_identity();
    std::vector<double> r(n), z(plain ? 0 : n), p(n), q(n);
    const double *zr = plain ? r.data() : z.data(); // M^-1 r
    double rr = 0.0;
    {
        const double rnorm = residual(c.A, b, x, r.data());
        if (auto done = c.mon.start(rnorm)) return *done;
        rr = rnorm * rnorm;
    }
    if (!plain) c.M.apply(r.data(), z.data());
    copy(n, zr, p.data());
    double rho = plain ? rr : dot(n, r.data(), zr);
    // No step has been taken yet, so the breakdown is charged to iteration 1.
    if (breaks_down(rho)) return c.mon.breakdown(1);
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        c.A.apply(p.data(), q.data());
        const double pq = dot(n, p.data(), q.data());
        if (breaks_down(pq)) return c.mon.breakdown(k);
        const double alpha = rho / pq;
        // Moves x and r together and returns the new r.r.
        rr = update_norm2(n, alpha, p.data(), q.data(), x, r.data());
        if (auto done = c.mon.step(k, std::sqrt(rr))) return *done;
        if (!plain) c.M.apply(r.data(), z.data());
        const double rho_next = plain ? rr : dot(n, r.data(), zr);
        // Step k is complete and x holds it; this rho would serve the next step, hence k + 1.
        if (breaks_down(rho_next)) return c.mon.breakdown(k + 1);
        // Needs the old rho, so it comes before the assignment.
        xpay(n, zr, rho_next / rho, p.data());
        rho = rho_next;
    }
    return c.mon.limit();
}

} // namespace lis
