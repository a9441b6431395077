/*
 * Owns the residual list behind a mutable reference and gives callers a copy cut to their vector's
 * length.
 */
#include "history.h"

#include <algorithm>

#include "lis.h"
#include "lis_objects.h"

namespace lis {

namespace {
std::vector<double> residuals;
}

void clear_history()
{
    // The swap releases the storage, which clear() would keep.
    std::vector<double>().swap(residuals);
}

std::vector<double> &history()
{
    return residuals;
}

} // namespace lis

extern "C" int lis_get_residual_history(lis_vector v)
{
    if (!v) return LIS_ILL_OPTION;
    const auto &h = lis::history();
    const std::size_t count = std::min(h.size(), static_cast<std::size_t>(v->n));
    std::copy_n(h.begin(), count, v->values);
    return LIS_SUCCESS;
}
