// Scaling and filling of vectors.
#include "ovi_kit.h"
#include "parallel_loops.h"

extern "C" void ovi_scal(int n, double a, double *x)
{
    // There is no shortcut for a = 0: a NaN element stays NaN.
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i) x[i] = a * x[i];
    });
}

extern "C" void ovi_setv(int n, double v, double *x)
{
    // Never reads x, so the array may arrive uninitialised.
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i) x[i] = v;
    });
}
