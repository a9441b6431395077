// Vector copies: contiguous, and strided in the manner of the reference
// BLAS copy (negative strides walk the vector from its far end).
#include "ovi_kit.h"
#include "parallel_loops.h"

namespace {

void copy_range(int n, const double *x, double *y)
{
    for (int i = 0; i < n; ++i) y[i] = x[i];
}

} // namespace

extern "C" int ovi_copy(int n, const double *x, double *y)
{
    velm::for_ranges(n,
                     [=](std::int64_t b, std::int64_t e) { copy_range(int(e - b), x + b, y + b); });
    return 0;
}

namespace {

void copy_unit_stride(int n, const double *x, double *y)
{
    const int head = n % 7;
    for (int i = 0; i < head; ++i) y[i] = x[i];
    if (n < 7) return;
    for (int i = head; i < n; i += 7) {
        y[i] = x[i];
        y[i + 1] = x[i + 1];
        y[i + 2] = x[i + 2];
        y[i + 3] = x[i + 3];
        y[i + 4] = x[i + 4];
        y[i + 5] = x[i + 5];
        y[i + 6] = x[i + 6];
    }
}

// Start of a strided walk: the far end for a negative stride.
long first_position(int n, int inc)
{
    return inc < 0 ? static_cast<long>(n - 1) * -inc : 0;
}

} // namespace

extern "C" int ovi_copy_(int n, const double *x, int incx, double *y, int incy)
{
    if (n <= 0) return 0;
    if (incx == 1 && incy == 1) {
        copy_unit_stride(n, x, y);
        return 0;
    }
    long ix = first_position(n, incx);
    long iy = first_position(n, incy);
    for (int i = 0; i < n; ++i, ix += incx, iy += incy) y[iy] = x[ix];
    return 0;
}
