// CGS, preconditioned.
#include "solve_context.h"

namespace lis {

// Works without A^T: both products per iteration use A, and x moves along the preconditioned sum
// of u and q.
outcome solve_cgs(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n();
    std::vector<double> r(n), rtld(n), u(n), p(n), q(n), phat(n), uhat(n), vhat(n), qhat(n);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    copy(n, r.data(), rtld.data());
    double rho_prev = 1.0;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        const double rho = dot(n, rtld.data(), r.data());
        if (breaks_down(rho)) return c.mon.breakdown(k);
        // There is no earlier q or p to combine yet.
        if (k == 1) {
            copy(n, r.data(), u.data());
            copy(n, u.data(), p.data());
        } else {
            const double beta = rho / rho_prev;
            for (int i = 0; i < n; ++i) {
                // p needs the new u but the old q and p. With beta = 0.5, r = 1, q = 2 and p = 4,
                // u becomes 2 and p becomes 2 + 0.5 * (2 + 2) = 4.
                u[i] = r[i] + beta * q[i];
                p[i] = u[i] + beta * (q[i] + beta * p[i]);
            }
        }
        c.M.apply(p.data(), phat.data());
        c.A.apply(phat.data(), vhat.data());
        const double sigma = dot(n, rtld.data(), vhat.data());
        if (breaks_down(sigma)) return c.mon.breakdown(k);
        const double alpha = rho / sigma;
        axpyz(n, -alpha, vhat.data(), u.data(), q.data());
        // u can be overwritten because the next pass rebuilds it from r and q.
        for (int i = 0; i < n; ++i) u[i] += q[i]; // u + q
        c.M.apply(u.data(), uhat.data());
        axpy(n, alpha, uhat.data(), x);
        c.A.apply(uhat.data(), qhat.data());
        const double rr = subtract_norm2(n, alpha, qhat.data(), r.data());
        if (auto done = c.mon.step(k, std::sqrt(rr))) return *done;
        rho_prev = rho;
    }
    return c.mon.limit();
}

} // namespace lis
