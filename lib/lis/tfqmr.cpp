// Transpose-free QMR, right-preconditioned.  Each iteration takes two
// half-steps; the history records the quasi-residual bound tau*sqrt(m+1).
// A bound below the tolerance is confirmed with the true residual; when
// the true residual disagrees, the recurrences have lost accuracy and the
// method starts afresh from the current iterate.
#include "right_preconditioning.h"
#include "solve_context.h"

namespace lis {

namespace {

// The correction gathers in xhat_ and reaches x_ through op_.correct() only on leaving or when a
// bound is checked, so x_ lags behind in between. The object keeps c by reference and b and x by
// pointer, so all three must outlive it.
class tfqmr {
public:
    tfqmr(const solve_context &c, const double *b, double *x)
        : c_(c), b_(b), x_(x), n_(c.A.n()), op_(c), r_(n_), rtld_(n_), w_(n_), u_(n_), au_(n_),
          au_next_(n_), v_(n_), d_(n_), xhat_(n_), trial_(n_)
    {
    }

    outcome run()
    {
        if (auto done = c_.mon.start(residual(c_.A, b_, x_, r_.data()))) return *done;
        restart();
        for (int64_t k = 1; k <= c_.mon.maxiter(); ++k) {
            if (auto done = iterate(k)) return *done;
        }
        return finish(c_.mon.limit());
    }

private:
    // Fresh recurrences from r_ = b - A x_.
    void restart()
    {
        // r_ must be the true residual of x_ here. xhat_ goes back to zero because x_ already
        // contains the earlier correction; with theta_ and eta_ zero, the next half-step begins
        // with d_ = u_.
        tau_ = nrm2(n_, r_.data());
        copy(n_, r_.data(), rtld_.data());
        copy(n_, r_.data(), w_.data());
        copy(n_, r_.data(), u_.data());
        op_.apply(u_.data(), au_.data());
        copy(n_, au_.data(), v_.data());
        fill(n_, 0.0, d_.data());
        fill(n_, 0.0, xhat_.data());
        theta_ = eta_ = 0.0;
        rho_ = dot(n_, rtld_.data(), r_.data());
        steps_ = 0;
    }

    // Adds the pending correction to x_, so it may run only once for a given xhat_.
    outcome finish(outcome o)
    {
        op_.correct(xhat_.data(), x_);
        return o;
    }

    std::optional<outcome> iterate(int k)
    {
        const double sigma = dot(n_, rtld_.data(), v_.data());
        if (breaks_down(sigma) || breaks_down(rho_)) return finish(c_.mon.breakdown(k));
        const double alpha = rho_ / sigma;
        double bound = 0.0;
        for (int half = 0; half < 2; ++half) {
            // The first half uses the u_ and au_ left by restart() or the previous iteration; the
            // second moves u_ along v_ and needs a new product.
            if (half == 1) {
                axpy(n_, -alpha, v_.data(), u_.data());
                op_.apply(u_.data(), au_.data());
            }
            axpy(n_, -alpha, au_.data(), w_.data());
            xpay(n_, u_.data(), theta_ * theta_ * eta_ / alpha, d_.data());
            theta_ = nrm2(n_, w_.data()) / tau_;
            // If the norm of w_ equals the old tau_, theta_ is 1: tau_ shrinks by a factor of
            // about 0.707 and eta_ is alpha / 2.
            const double cosine = 1.0 / std::sqrt(1.0 + theta_ * theta_);
            tau_ *= theta_ * cosine;
            eta_ = cosine * cosine * alpha;
            axpy(n_, eta_, d_.data(), xhat_.data());
            ++steps_;
            bound = tau_ * std::sqrt(steps_ + 1.0);
            if (!std::isfinite(bound) || !std::isfinite(eta_)) return finish(c_.mon.breakdown(k));
            if (c_.mon.below_tolerance(bound)) {
                // x_ takes the trial point whether or not it is confirmed. The return below
                // therefore bypasses finish(), which would add xhat_ a second time, and restart()
                // can read the residual just written to r_.
                copy(n_, x_, trial_.data());
                op_.correct(xhat_.data(), trial_.data());
                const double rnorm = residual(c_.A, b_, trial_.data(), r_.data());
                copy(n_, trial_.data(), x_);
                if (c_.mon.below_tolerance(rnorm) || !std::isfinite(rnorm))
                    return c_.mon.step(k, rnorm);
                c_.mon.record_estimate(k, rnorm);
                restart();
                return std::nullopt;
            }
        }
        c_.mon.record_estimate(k, bound);
        const double rho_next = dot(n_, rtld_.data(), w_.data());
        // Both half-steps of k are done and recorded, so this breakdown counts against k + 1.
        if (breaks_down(rho_next)) return finish(c_.mon.breakdown(k + 1));
        const double beta = rho_next / rho_;
        rho_ = rho_next;
        xpay(n_, w_.data(), beta, u_.data());
        op_.apply(u_.data(), au_next_.data());
        // au_ still belongs to the previous u_, as this recurrence needs. The swap must follow it,
        // so that au_ matches the new u_ in the next first half.
        for (int i = 0; i < n_; ++i) v_[i] = au_next_[i] + beta * (au_[i] + beta * v_[i]);
        std::swap(au_, au_next_);
        return std::nullopt;
    }

    const solve_context &c_;
    const double *b_;
    double *x_;
    int n_;
    right_preconditioned op_;
    std::vector<double> r_, rtld_, w_, u_, au_, au_next_, v_, d_, xhat_, trial_;
    double tau_ = 0.0, theta_ = 0.0, eta_ = 0.0, rho_ = 0.0;
    int steps_ = 0; // half-steps since the last restart
};

} // namespace

outcome solve_tfqmr(const solve_context &c, const double *b, double *x)
{
    return tfqmr(c, b, x).run();
}

} // namespace lis
