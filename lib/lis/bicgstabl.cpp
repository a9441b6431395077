// BiCGSTAB(l), right-preconditioned: l BiCG steps, then a minimal-residual
// polynomial of degree l, per iteration.
#include "right_preconditioning.h"
#include "solve_context.h"

namespace lis {

namespace {

using vectors = std::vector<std::vector<double>>;

// The minimal-residual part: orthogonalises r[1..l] (modified
// Gram-Schmidt) and updates u[0], r[0] and xhat.  Returns omega, or nothing
// on a breakdown.
std::optional<double> minimal_residual(int n, int l, vectors &r, vectors &u,
                                       std::vector<double> &xhat)
{
    // Row and column 0 stay unused so that the indices match r[1..l].
    std::vector<std::vector<double>> tau(std::size_t(l) + 1,
                                         std::vector<double>(std::size_t(l) + 1, 0.0));
    const std::size_t slots = std::size_t(l) + 1;
    std::vector<double> sigma(slots), g(slots), gp(slots), gpp(slots);
    for (int j = 1; j <= l; ++j) {
        for (int i = 1; i < j; ++i) {
            // r[j] has already lost its parts along earlier columns, and sigma[i] passed the
            // breakdown check in its own pass.
            tau[i][j] = dot(n, r[j].data(), r[i].data()) / sigma[i];
            axpy(n, -tau[i][j], r[i].data(), r[j].data());
        }
        sigma[j] = dot(n, r[j].data(), r[j].data());
        if (breaks_down(sigma[j])) return std::nullopt;
        // r[0] is still unchanged here, so each gp[j] is its coefficient along one orthogonalised
        // r[j].
        gp[j] = dot(n, r[0].data(), r[j].data()) / sigma[j];
    }
    g[l] = gp[l];
    // Back substitution with the unit upper triangular tau, last entry first. For l = 2, gp =
    // (0.5, 0.25) and tau[1][2] = 0.4 give g[2] = 0.25 and g[1] = 0.5 - 0.4 * 0.25 = 0.4.
    for (int j = l - 1; j >= 1; --j) {
        g[j] = gp[j];
        for (int i = j + 1; i <= l; ++i) g[j] -= tau[j][i] * g[i];
    }
    // Coefficients that let xhat be updated from the orthogonalised r[j]; for l = 2 this is just
    // gpp[1] = g[2].
    for (int j = 1; j < l; ++j) {
        gpp[j] = g[j + 1];
        for (int i = j + 1; i < l; ++i) gpp[j] += tau[j][i] * g[i + 1];
    }
    // Must precede the updates of r[0], since xhat needs its old value. The u[j] were not
    // orthogonalised, so they take g where r[0] takes gp.
    axpy(n, g[1], r[0].data(), xhat.data());
    axpy(n, -gp[l], r[l].data(), r[0].data());
    axpy(n, -g[l], u[l].data(), u[0].data());
    for (int j = 1; j < l; ++j) {
        axpy(n, -g[j], u[j].data(), u[0].data());
        axpy(n, gpp[j], r[j].data(), xhat.data());
        axpy(n, -gp[j], r[j].data(), r[0].data());
    }
    return g[l];
}

} // namespace

// Collects the correction in xhat and leaves x at the initial guess until finish runs, so every
// exit inside or after the loop has to go through finish.
outcome solve_bicgstabl(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n(), l = c.ell;
    vectors r(std::size_t(l) + 1, std::vector<double>(n)),
        u(std::size_t(l) + 1, std::vector<double>(n, 0.0));
    std::vector<double> rtld(n), xhat(n, 0.0);
    right_preconditioned op(c);
    if (auto done = c.mon.start(residual(c.A, b, x, r[0].data()))) return *done;
    copy(n, r[0].data(), rtld.data());
    auto finish = [&](outcome o) {
        op.correct(xhat.data(), x);
        return o;
    };
    // alpha = 0 makes the first beta zero, so u[0] starts as r[0].
    double rho0 = 1.0, alpha = 0.0, omega = 1.0;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        rho0 = -omega * rho0;
        for (int j = 0; j < l; ++j) {
            const double rho1 = dot(n, rtld.data(), r[j].data());
            if (breaks_down(rho0)) return finish(c.mon.breakdown(k));
            const double beta = alpha * rho1 / rho0;
            rho0 = rho1;
            // Each u[i] becomes r[i] - beta u[i], for the powers of the operator built so far.
            for (int i = 0; i <= j; ++i) xpay(n, r[i].data(), -beta, u[i].data());
            op.apply(u[j].data(), u[j + 1].data());
            const double gamma = dot(n, rtld.data(), u[j + 1].data());
            if (breaks_down(gamma)) return finish(c.mon.breakdown(k));
            alpha = rho0 / gamma;
            // Needs the u[j + 1] just computed; r[j + 1] is formed only after r[j] has been
            // updated.
            for (int i = 0; i <= j; ++i) axpy(n, -alpha, u[i + 1].data(), r[i].data());
            op.apply(r[j].data(), r[j + 1].data());
            axpy(n, alpha, u[0].data(), xhat.data());
        }
        const auto w = minimal_residual(n, l, r, u, xhat);
        if (!w) return finish(c.mon.breakdown(k));
        omega = *w;
        // One k covers 2 l operator applications, so l = 2 costs four per recorded step.
        if (auto done = c.mon.step(k, nrm2(n, r[0].data()))) return finish(*done);
    }
    return finish(c.mon.limit());
}

} // namespace lis
