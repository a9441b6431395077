// The axpy family of vector updates.
#include "ovi_kit.h"
#include "parallel_loops.h"

extern "C" void ovi_axpy(int n, double a, const double *x, double *y)
{
    // Each element depends on its own index alone, so the ranges need no order among themselves.
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i) y[i] = a * x[i] + y[i];
    });
}

extern "C" void ovi_xpay(int n, const double *x, double a, double *y)
{
    // The factor falls on the old y: x = 2, a = 3, y = 4 gives 14.
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i) y[i] = x[i] + a * y[i];
    });
}

extern "C" void ovi_axpyz(int n, double a, const double *x, const double *y, double *z)
{
    // z may be the same array as x or y.
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        for (std::int64_t i = b; i < e; ++i) z[i] = a * x[i] + y[i];
    });
}
