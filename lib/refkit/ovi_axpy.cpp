// The axpy family of vector updates.
#include "ovi_kit.h"
#include "parallel_loops.h"

namespace {

// The loops over one range; plain pointer arguments, so that the compiler
// vectorises them.
void axpy_range(int n, double a, const double *x, double *y)
{
    // Each element is read before it is written and no element depends on another, so ranges can
    // run in any order.
    for (int i = 0; i < n; ++i) y[i] = a * x[i] + y[i];
}

void xpay_range(int n, const double *x, double a, double *y)
{
    for (int i = 0; i < n; ++i) y[i] = x[i] + a * y[i];
}

void axpyz_range(int n, double a, const double *x, const double *y, double *z)
{
    for (int i = 0; i < n; ++i) z[i] = a * x[i] + y[i];
}

} // namespace

extern "C" void ovi_axpy(int n, double a, const double *x, double *y)
{
    // A range arrives as shifted pointers plus a length: b = 4, e = 8 becomes n = 4 on x + 4 and y
    // + 4.
    velm::for_ranges(
        n, [=](std::int64_t b, std::int64_t e) { axpy_range(int(e - b), a, x + b, y + b); });
}

// Here a scales the vector being overwritten, not x; ovi_cg builds its next direction p this way.
extern "C" void ovi_xpay(int n, const double *x, double a, double *y)
{
    velm::for_ranges(
        n, [=](std::int64_t b, std::int64_t e) { xpay_range(int(e - b), x + b, a, y + b); });
}

extern "C" void ovi_axpyz(int n, double a, const double *x, const double *y, double *z)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        axpyz_range(int(e - b), a, x + b, y + b, z + b);
    });
}
