// BiCG, preconditioned: the shadow sequence runs with A^T and M^-T.
#include "solve_context.h"

namespace lis {

// x enters as the starting guess and is improved in place. Each vector has a shadow partner with
// suffix s, driven by the transposed operators.
outcome solve_bicg(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n();
    std::vector<double> r(n), rs(n), z(n), zs(n), p(n), ps(n), q(n), qs(n);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    // The shadow residual starts equal to r, which must be computed first.
    copy(n, r.data(), rs.data());
    double rho_prev = 1.0;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        c.M.apply(r.data(), z.data());
        c.M.apply_transpose(rs.data(), zs.data());
        const double rho = dot(n, z.data(), rs.data());
        // rho is the divisor of the next beta, and sigma below that of alpha, so each is tested
        // before use.
        if (breaks_down(rho)) return c.mon.breakdown(k);
        if (k == 1) {
            copy(n, z.data(), p.data());
            copy(n, zs.data(), ps.data());
        } else {
            const double beta = rho / rho_prev;
            xpay(n, z.data(), beta, p.data());
            xpay(n, zs.data(), beta, ps.data());
        }
        c.A.apply(p.data(), q.data());
        c.A.apply_transpose(ps.data(), qs.data());
        const double sigma = dot(n, ps.data(), q.data());
        if (breaks_down(sigma)) return c.mon.breakdown(k);
        const double alpha = rho / sigma;
        axpy(n, alpha, p.data(), x);
        axpy(n, -alpha, qs.data(), rs.data());
        // Updates r and returns its squared norm together, hence the square root below.
        const double rr = subtract_norm2(n, alpha, q.data(), r.data());
        if (auto done = c.mon.step(k, std::sqrt(rr))) return *done;
        rho_prev = rho;
    }
    return c.mon.limit();
}

} // namespace lis
