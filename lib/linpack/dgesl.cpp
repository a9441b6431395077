// The solve with dgefa_'s factors P A = L U (L's multipliers stored negated).
// A x = b: apply the interchanges and L forward, then U backward, both as
// column axpys. A' x = b: U' forward and L' backward as dot products, the
// interchanges undone last.
#include <cstdint>

#include "linpack.h"
#include "velm/fortran_blas.h"

namespace {

constexpr int one = 1;

void swap(double &x, double &y)
{
    const double t = x;
    x = y;
    y = t;
}

} // namespace

extern "C" void dgesl_(const double *a, const int *lda, const int *n, const int *ipvt, double *b,
                       const int *job)
{
    const int64_t ld = *lda;
    const int order = *n;
    auto at = [a, ld](int64_t i, int64_t j) -> const double & { return a[(i - 1) + ld * (j - 1)]; };
    auto bk = [b](int64_t k) -> double & { return b[k - 1]; };

    if (*job == 0) {
        for (int k = 1; k < order; ++k) {
            const int l = ipvt[k - 1];
            const double t = bk(l);
            if (l != k) {
                bk(l) = bk(k);
                bk(k) = t;
            }
            const int rest = order - k;
            daxpy_(&rest, &t, &at(k + 1, k), &one, &bk(k + 1), &one);
        }
        for (int k = order; k >= 1; --k) {
            bk(k) /= at(k, k);
            const double t = -bk(k);
            const int above = k - 1;
            if (above > 0) daxpy_(&above, &t, &at(1, k), &one, &bk(1), &one);
        }
        return;
    }
    for (int k = 1; k <= order; ++k) {
        const int above = k - 1;
        const double t = above > 0 ? ddot_(&above, &at(1, k), &one, &bk(1), &one) : 0.0;
        bk(k) = (bk(k) - t) / at(k, k);
    }
    for (int k = order - 1; k >= 1; --k) {
        const int rest = order - k;
        bk(k) += ddot_(&rest, &at(k + 1, k), &one, &bk(k + 1), &one);
        const int l = ipvt[k - 1];
        if (l != k) swap(bk(l), bk(k));
    }
}
