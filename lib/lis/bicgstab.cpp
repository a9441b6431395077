// BiCGSTAB, preconditioned.
#include "solve_context.h"

namespace lis {

// Advances x in place with the preconditioned directions phat and shat, so r follows the residual
// of A x = b itself and a return from the loop needs no final transformation of x.
outcome solve_bicgstab(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n();
    std::vector<double> r(n), rtld(n), p(n), phat(n), v(n), s(n), shat(n), t(n);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    // The shadow residual stays fixed for the whole solve; starting it at r makes the first rho
    // equal to r.r.
    copy(n, r.data(), rtld.data());
    double rho_prev = 1.0, alpha = 1.0, omega = 1.0;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        const double rho = dot(n, rtld.data(), r.data());
        if (breaks_down(rho)) return c.mon.breakdown(k);
        if (k == 1) {
            copy(n, r.data(), p.data());
        } else {
            // Uses rho, alpha, omega and v of the previous pass, which is why k = 1 copies r
            // instead.
            const double beta = (rho / rho_prev) * (alpha / omega);
            for (int i = 0; i < n; ++i) p[i] = r[i] + beta * (p[i] - omega * v[i]);
        }
        c.M.apply(p.data(), phat.data());
        c.A.apply(phat.data(), v.data());
        const double sigma = dot(n, rtld.data(), v.data());
        if (breaks_down(sigma)) return c.mon.breakdown(k);
        alpha = rho / sigma;
        axpyz(n, -alpha, v.data(), r.data(), s.data());
        const double snorm = nrm2(n, s.data());
        // A vanishing s would make t and tt zero, so the alpha half of the update is tried alone
        // first.
        if (c.mon.below_tolerance(snorm)) {
            axpy(n, alpha, phat.data(), x);
            copy(n, s.data(), r.data());
            if (auto done = c.mon.step(k, snorm)) return *done;
        }
        c.M.apply(s.data(), shat.data());
        c.A.apply(shat.data(), t.data());
        double tt = 0.0, ts = 0.0;
#pragma omp simd reduction(+ : tt, ts)
        for (int i = 0; i < n; ++i) {
            tt += t[i] * t[i];
            ts += t[i] * s[i];
        }
        if (breaks_down(tt)) return c.mon.breakdown(k);
        // Minimises the norm of s - omega t: ts = 2 and tt = 4 give 0.5. The next beta divides by
        // it.
        omega = ts / tt;
        if (breaks_down(omega)) return c.mon.breakdown(k);
        double rr = 0.0;
#pragma omp simd reduction(+ : rr)
        for (int i = 0; i < n; ++i) {
            x[i] += alpha * phat[i] + omega * shat[i];
            r[i] = s[i] - omega * t[i];
            rr += r[i] * r[i];
        }
        if (auto done = c.mon.step(k, std::sqrt(rr))) return *done;
        rho_prev = rho;
    }
    return c.mon.limit();
}

} // namespace lis
