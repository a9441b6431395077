/*
 * Turns residual norms into a history and stopping decisions: start judges the initial residual,
 * step each later one, and an empty optional tells the solver to carry on. Ratios to bnorm_ are
 * kept and printed, while the stopping tests take the undivided norm.
 */
#include <cstdio>

#include "history.h"
#include "solve_context.h"

namespace lis {

monitor::monitor(double bnorm, double tol, int maxiter, int output)
    : bnorm_(bnorm),
      threshold_(tol * bnorm),
      maxiter_(maxiter),
      keep_(output == LIS_PRINT_MEM || output == LIS_PRINT_ALL),
      print_(output == LIS_PRINT_OUT || output == LIS_PRINT_ALL) {}

void monitor::record(int k, double resid) {
  last_ = resid;
  if (keep_) history().push_back(resid);
  if (print_) std::printf("lis: iteration %d: residual %e\n", k, resid);
}

std::optional<outcome> monitor::start(double rnorm) {
  last_ = rnorm / bnorm_;
  if (!std::isfinite(rnorm)) return outcome{LIS_BREAKDOWN, 0, last_};
  if (below_tolerance(rnorm)) return outcome{LIS_SUCCESS, 0, last_};
  return std::nullopt;
}

std::optional<outcome> monitor::step(int k, double rnorm) {
  record(k, rnorm / bnorm_);
  if (!std::isfinite(rnorm)) return outcome{LIS_BREAKDOWN, k, last_};
  if (below_tolerance(rnorm)) return outcome{LIS_SUCCESS, k, last_};
  return std::nullopt;
}

// The true residual takes the place of the estimate recorded for k.
outcome monitor::converged(int k, double rnorm) {
  last_ = rnorm / bnorm_;
  // start records nothing, so from an empty history step k leaves k entries. Only when the size
  // equals k is the last entry the estimate to replace.
  if (keep_ && history().size() == static_cast<std::size_t>(k)) history().back() = last_;
  return {LIS_SUCCESS, k, last_};
}

}  // namespace lis
