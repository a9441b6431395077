// The options and parameters that only a preconditioner reads, checked
// when that preconditioner is chosen.
#include <climits>
#include <cmath>

#include "option_access.h"
#include "preconditioners.h"

namespace lis {

namespace {

// INT_MAX is refused as well as zero and negative values, so v + 1 still fits in an int.
bool positive_count(int v)
{
    return v >= 1 && v < INT_MAX;
}

} // namespace

bool preconditioner_options_legal(const int *options, const double *params)
{
    switch (option_at(options, LIS_OPTIONS_PRECON)) {
    case LIS_PRECON_TYPE_HYBRID: {
        const double presid = param_at(params, LIS_PARAMS_PRESID);
        // The inner solver must be one that solver_for finds; the counts, PRESID and PW are
        // checked whichever one it is. PW may have either sign.
        return solver_for(option_at(options, LIS_OPTIONS_PSOLVER)) &&
               positive_count(option_at(options, LIS_OPTIONS_PMAXITER)) &&
               positive_count(option_at(options, LIS_OPTIONS_PRESTART)) &&
               positive_count(option_at(options, LIS_OPTIONS_PELL)) && presid >= 0.0 &&
               std::isfinite(presid) && std::isfinite(param_at(params, LIS_PARAMS_PW));
    }
    // Alpha may be zero or negative, but not NaN or infinite.
    case LIS_PRECON_TYPE_IS: return std::isfinite(param_at(params, LIS_PARAMS_ALPHA));
    case LIS_PRECON_TYPE_SAI: return positive_count(option_at(options, LIS_OPTIONS_ISLEVEL));
    case LIS_PRECON_TYPE_RIC2S: {
        const double tau = param_at(params, LIS_PARAMS_TAU);
        const double sigma = param_at(params, LIS_PARAMS_SIGMA);
        const double gamma = param_at(params, LIS_PARAMS_GAMMA);
        // Zero is legal for all three; a NaN fails the >= comparison and infinity fails isfinite.
        return tau >= 0.0 && std::isfinite(tau) && sigma >= 0.0 && std::isfinite(sigma) &&
               gamma >= 0.0 && std::isfinite(gamma);
    }
    case LIS_PRECON_TYPE_SAAMG: {
        const double theta = param_at(params, LIS_PARAMS_DROP);
        return theta >= 0.0 && std::isfinite(theta);
    }
    // A type without a case above passes unchecked, so true does not say that the type itself
    // exists.
    default: return true;
    }
}

} // namespace lis
