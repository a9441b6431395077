// GMRES(m), right-preconditioned: Arnoldi with modified Gram-Schmidt and
// Givens rotations; the history records the residual estimate of every
// step, and each cycle ends with the true residual.
#include <algorithm>

#include "solve_context.h"

namespace lis {

namespace {

struct givens {
    double c = 1.0, s = 0.0;
};

// The Krylov basis of one cycle and its Hessenberg matrix, kept triangular
// by the rotations.
class arnoldi_cycle {
public:
    arnoldi_cycle(int n, int m)
        : n_(n), m_(m), v_(std::size_t(m) + 1, std::vector<double>(n)),
          h_(std::size_t(m) + 1, std::vector<double>(std::size_t(m) + 1)), rot_(m),
          g_(std::size_t(m) + 1)
    {
    }

    void start(const double *r, double beta)
    {
        for (int i = 0; i < n_; ++i) v_[0][i] = r[i] / beta;
        std::fill(g_.begin(), g_.end(), 0.0);
        g_[0] = beta;
    }
    double *basis(int j) { return v_[j].data(); }

    // Orthogonalises w = A M^-1 v_j against the basis, stores column j and
    // returns the new residual estimate; nothing on a breakdown.  happy is
    // set when w vanishes (the solution lies in the basis).
    std::optional<double> extend(int j, std::vector<double> &w, bool &happy)
    {
        for (int i = 0; i <= j; ++i) {
            h_[i][j] = dot(n_, w.data(), v_[i].data());
            axpy(n_, -h_[i][j], v_[i].data(), w.data());
        }
        const double norm = nrm2(n_, w.data());
        happy = norm == 0.0;
        if (!happy) {
            for (int i = 0; i < n_; ++i) v_[j + 1][i] = w[i] / norm;
        }
        for (int i = 0; i < j; ++i) {
            const double a = h_[i][j], b = h_[i + 1][j];
            h_[i][j] = rot_[i].c * a + rot_[i].s * b;
            h_[i + 1][j] = -rot_[i].s * a + rot_[i].c * b;
        }
        const double a = h_[j][j], den = std::hypot(a, norm);
        if (breaks_down(den)) return std::nullopt;
        rot_[j] = {a / den, norm / den};
        h_[j][j] = den;
        g_[j + 1] = -rot_[j].s * g_[j];
        g_[j] = rot_[j].c * g_[j];
        return std::fabs(g_[j + 1]);
    }

    // u := V y with H y = g over the first k columns; false on a zero
    // diagonal element.
    bool combination(int k, std::vector<double> &u)
    {
        std::vector<double> y(k);
        for (int i = k - 1; i >= 0; --i) {
            double s = g_[i];
            for (int j = i + 1; j < k; ++j) s -= h_[i][j] * y[j];
            if (breaks_down(h_[i][i])) return false;
            y[i] = s / h_[i][i];
        }
        fill(n_, 0.0, u.data());
        for (int i = 0; i < k; ++i) axpy(n_, y[i], v_[i].data(), u.data());
        return true;
    }

private:
    int n_, m_;
    std::vector<std::vector<double>> v_, h_; // h_[row][column]
    std::vector<givens> rot_;
    std::vector<double> g_;
};

} // namespace

outcome solve_gmres(const solve_context &c, const double *b, double *x)
{
    // A basis of more than n vectors cannot be independent.
    const int n = c.A.n(), m = std::min(c.restart, std::max(n, 1));
    std::vector<double> r(n), w(n), z(n), u(n);
    double rnorm = residual(c.A, b, x, r.data());
    if (auto done = c.mon.start(rnorm)) return *done;
    arnoldi_cycle cycle(n, m);
    int k = 0;
    while (k < c.mon.maxiter()) {
        cycle.start(r.data(), rnorm);
        int used = 0;
        bool broke = false;
        for (int j = 0; j < m && k < c.mon.maxiter(); ++j) {
            ++k;
            c.M.apply(cycle.basis(j), z.data());
            c.A.apply(z.data(), w.data());
            bool happy = false;
            const auto estimate = cycle.extend(j, w, happy);
            if (!estimate) {
                broke = true;
                break;
            }
            used = j + 1;
            c.mon.record_estimate(k, *estimate);
            if (happy || c.mon.below_tolerance(*estimate)) break;
        }
        if (used > 0) {
            if (!cycle.combination(used, u)) return c.mon.breakdown(k);
            c.M.apply(u.data(), z.data());
            axpy(n, 1.0, z.data(), x);
        }
        if (broke) return c.mon.breakdown(k);
        rnorm = residual(c.A, b, x, r.data());
        if (!std::isfinite(rnorm)) return c.mon.breakdown(k);
        if (c.mon.below_tolerance(rnorm)) return c.mon.converged(k, rnorm);
    }
    return c.mon.limit();
}

} // namespace lis
