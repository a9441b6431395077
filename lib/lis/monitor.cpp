/*
 * Judges residual norms relative to bnorm_, records them on request, and returns an outcome when a
 * solve should end or an empty optional when it should go on.
 */
#include <cstdio>

#include "history.h"
#include "memory_check.h"
#include "solve_context.h"

namespace lis {

monitor::monitor(double bnorm, double tol, int maxiter, int output)
    : bnorm_(bnorm), threshold_(tol * bnorm), maxiter_(maxiter),
      keep_(output == LIS_PRINT_MEM || output == LIS_PRINT_ALL),
      print_(output == LIS_PRINT_OUT || output == LIS_PRINT_ALL)
{
}

void monitor::record(int k, double resid)
{
    last_ = resid;
    if (keep_) {
        std::vector<double> &h = history();
        // Admission is asked only when push_back would have to reallocate; with 128 entries it
        // asks for 192 doubles, and a refusal throws.
        if (h.size() == h.capacity())
            admit(static_cast<int64_t>(h.size()) + 64, sizeof(double), "lis residual history");
        h.push_back(resid);
    }
    if (print_) std::printf("lis: iteration %d: residual %e\n", k, resid);
}

std::optional<outcome> monitor::start(double rnorm)
{
    last_ = rnorm / bnorm_;
    if (!std::isfinite(rnorm)) return outcome{LIS_BREAKDOWN, offset_, last_};
    if (below_tolerance(rnorm)) return outcome{LIS_SUCCESS, offset_, last_};
    return std::nullopt;
}

std::optional<outcome> monitor::step(int k, double rnorm)
{
    // From here on k counts over the whole solve: step 3 with offset 10 is iteration 13. It is
    // recorded before the tests, so the ending step is kept too.
    k += offset_;
    record(k, rnorm / bnorm_);
    if (!std::isfinite(rnorm)) return outcome{LIS_BREAKDOWN, k, last_};
    if (below_tolerance(rnorm)) return outcome{LIS_SUCCESS, k, last_};
    return std::nullopt;
}

// The true residual takes the place of the estimate recorded for k.
outcome monitor::success(int k, double rnorm)
{
    last_ = rnorm / bnorm_;
    // The last entry is replaced only if it belongs to iteration k, that is, if the history holds
    // exactly k entries.
    if (keep_ && k > 0 && history().size() == static_cast<std::size_t>(k)) history().back() = last_;
    return {LIS_SUCCESS, k, last_};
}

std::optional<outcome> monitor::confirm(const outcome &o, double rnorm)
{
    if (!std::isfinite(rnorm)) {
        last_ = rnorm / bnorm_;
        return outcome{LIS_BREAKDOWN, o.iter, last_};
    }
    // o.iter already includes the offset, so it is passed on unchanged; an empty result means the
    // true residual is still too large.
    if (below_tolerance(rnorm)) return success(o.iter, rnorm);
    return std::nullopt;
}

} // namespace lis
