// LU factorisation by Gaussian elimination with partial pivoting: at step k
// the entry of largest magnitude in column k, on or below the diagonal,
// becomes the pivot; its row is interchanged with row k across the trailing
// columns (the columns left of k keep their multipliers in place), the
// multipliers are scaled by -1/pivot and each trailing column is updated by
// one axpy. Column-oriented throughout, so every BLAS call has unit stride.
#include <cstdint>

#include "linpack.h"
#include "velm/fortran_blas.h"

namespace {

constexpr int one = 1;

} // namespace

extern "C" void dgefa_(double *a, const int *lda, const int *n, int *ipvt, int *info)
{
    const int64_t ld = *lda;
    const int order = *n;
    // a(i, j), 1-based as the pivot indices are.
    auto at = [a, ld](int64_t i, int64_t j) -> double & { return a[(i - 1) + ld * (j - 1)]; };

    *info = 0;
    for (int k = 1; k < order; ++k) {
        const int below = order - k + 1; // rows k..n
        const int l = idamax_(&below, &at(k, k), &one) + k - 1;
        ipvt[k - 1] = l;
        if (at(l, k) == 0.0) {
            // Nothing to eliminate with: the column is already zero below.
            *info = k;
            continue;
        }
        if (l != k) {
            const double t = at(l, k);
            at(l, k) = at(k, k);
            at(k, k) = t;
        }
        const int rest = order - k; // rows k+1..n
        const double scale = -1.0 / at(k, k);
        dscal_(&rest, &scale, &at(k + 1, k), &one);
        for (int j = k + 1; j <= order; ++j) {
            const double t = at(l, j);
            if (l != k) {
                at(l, j) = at(k, j);
                at(k, j) = t;
            }
            daxpy_(&rest, &t, &at(k + 1, k), &one, &at(k + 1, j), &one);
        }
    }
    if (order >= 1) {
        ipvt[order - 1] = order;
        if (at(order, order) == 0.0) *info = order;
    }
}
