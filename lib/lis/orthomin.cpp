// Orthomin(m), preconditioned: each new direction is made A^T A-orthogonal
// to the m directions before it.
#include "solve_context.h"

namespace lis {

outcome solve_orthomin(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n(), m = c.m;
    // One slot holds the new direction and m hold those before it, used as a ring: with m = 2,
    // step 5 writes slot 1 and reads slots 0 and 2. The 64-bit sum keeps m + 1 from overflowing.
    const int64_t slots = int64_t(m) + 1;
    std::vector<std::vector<double>> p(slots, std::vector<double>(n)), q = p;
    std::vector<double> qq(slots), r(n);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        const int s = (k - 1) % slots;
        c.M.apply(r.data(), p[s].data());
        c.A.apply(p[s].data(), q[s].data());
        // The test back < k skips slots not yet filled, whose qq is still zero and would be
        // divided by.
        for (int back = 1; back <= m && back < k; ++back) {
            const int j = (k - 1 - back) % slots;
            const double beta = -dot(n, q[s].data(), q[j].data()) / qq[j];
            axpy(n, beta, p[j].data(), p[s].data());
            // The same beta applied to q keeps q[s] = A p[s] without another matrix product.
            axpy(n, beta, q[j].data(), q[s].data());
        }
        qq[s] = dot(n, q[s].data(), q[s].data());
        if (breaks_down(qq[s])) return c.mon.breakdown(k);
        const double alpha = dot(n, r.data(), q[s].data()) / qq[s];
        axpy(n, alpha, p[s].data(), x);
        const double rr = subtract_norm2(n, alpha, q[s].data(), r.data());
        if (auto done = c.mon.step(k, std::sqrt(rr))) return *done;
    }
    return c.mon.limit();
}

} // namespace lis
