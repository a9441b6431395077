// GPBiCG, right-preconditioned: BiCG steps with a two-term stabilising
// polynomial.
#include "right_preconditioning.h"
#include "solve_context.h"

namespace lis {

// Builds the correction in xhat from zero; x keeps the initial guess until finish applies it, so
// exits from the loop go through finish.
outcome solve_gpbicg(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n();
    // The zeroed vectors stand for the step before the first, so with beta = 0 the general
    // formulas give p = r at k = 1.
    std::vector<double> r(n), rtld(n), p(n, 0.0), q(n), t(n), t_prev(n, 0.0), s(n), u(n, 0.0), y(n),
        z(n, 0.0), w(n, 0.0), xhat(n, 0.0);
    right_preconditioned op(c);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    copy(n, r.data(), rtld.data());
    auto finish = [&](outcome o) {
        op.correct(xhat.data(), x);
        return o;
    };
    double beta = 0.0;
    double rho = dot(n, rtld.data(), r.data());
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        for (int i = 0; i < n; ++i) p[i] = r[i] + beta * (p[i] - u[i]);
        op.apply(p.data(), q.data());
        const double rq = dot(n, rtld.data(), q.data());
        // rho is tested too because the next beta divides by it.
        if (breaks_down(rq) || breaks_down(rho)) return finish(c.mon.breakdown(k));
        const double alpha = rho / rq;
        for (int i = 0; i < n; ++i) {
            // Reads r before the update below replaces it, and t_prev and w from the previous
            // pass.
            y[i] = t_prev[i] - r[i] - alpha * w[i] + alpha * q[i];
            t[i] = r[i] - alpha * q[i];
        }
        op.apply(t.data(), s.data());
        double zeta, eta;
        const double ss = dot(n, s.data(), s.data()), st = dot(n, s.data(), t.data());
        // Without a previous step only the one-term fit of t by s is made.
        if (k == 1) {
            if (breaks_down(ss)) return finish(c.mon.breakdown(k));
            zeta = st / ss;
            eta = 0.0;
        } else {
            const double yy = dot(n, y.data(), y.data()), sy = dot(n, s.data(), y.data()),
                         yt = dot(n, y.data(), t.data());
            // Solves the 2 by 2 normal equations that minimise the norm of t - eta y - zeta s.
            // With ss = 2, yy = 1, sy = 1, st = 3 and yt = 2, den is 1 and both zeta and eta are
            // 1.
            const double den = ss * yy - sy * sy;
            if (breaks_down(den)) return finish(c.mon.breakdown(k));
            zeta = (yy * st - yt * sy) / den;
            eta = (ss * yt - sy * st) / den;
        }
        if (breaks_down(zeta)) return finish(c.mon.breakdown(k));
        for (int i = 0; i < n; ++i) {
            // The order matters: u and z need the old r, z needs the new u, and r is replaced
            // last.
            u[i] = zeta * q[i] + eta * (t_prev[i] - r[i] + beta * u[i]);
            z[i] = zeta * r[i] + eta * z[i] - alpha * u[i];
            xhat[i] += alpha * p[i] + z[i];
            r[i] = t[i] - eta * y[i] - zeta * s[i];
        }
        if (auto done = c.mon.step(k, nrm2(n, r.data()))) return finish(*done);
        const double rho_next = dot(n, rtld.data(), r.data());
        beta = (alpha / zeta) * rho_next / rho;
        rho = rho_next;
        axpyz(n, beta, q.data(), s.data(), w.data());
        // Keeps t for the next pass without a copy; the old storage is fully overwritten there.
        std::swap(t, t_prev);
    }
    return finish(c.mon.limit());
}

} // namespace lis
