// Scaling and filling of vectors.
#include "ovi_kit.h"
#include "parallel_loops.h"

namespace {

// The loops over one range (plain arguments: vectorised).
void scal_range(int n, double a, double *x)
{
    for (int i = 0; i < n; ++i) x[i] = a * x[i];
}

void setv_range(int n, double v, double *x)
{
    for (int i = 0; i < n; ++i) x[i] = v;
}

} // namespace

extern "C" void ovi_scal(int n, double a, double *x)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) { scal_range(int(e - b), a, x + b); });
}

extern "C" void ovi_setv(int n, double v, double *x)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) { setv_range(int(e - b), v, x + b); });
}
