/*
 * Applies the inverse of a factored matrix, or of its transpose, to a vector by two triangular
 * solves done in place in z, followed by multiplication with the scale. The size n comes from the
 * inverse diagonal, so both triangles need n + 1 row starts.
 */
#include "lu_factors.h"

namespace lis {

lu_factors::lu_factors(triangle lower, triangle upper, std::vector<double> inverse_diagonal,
                       double scale)
    : lower_(std::move(lower)), upper_(std::move(upper)),
      inverse_diagonal_(std::move(inverse_diagonal)), scale_(scale)
{
}

void lu_factors::apply(const double *r, double *z) const
{
    const int n = static_cast<int>(inverse_diagonal_.size());
    const int *lp = lower_.ptr.data();
    const int *lc = lower_.col.data();
    const double *lv = lower_.val.data();
    for (int i = 0; i < n; ++i) {
        double s = r[i];
        // The columns lie below i, so those z are already final: with 0.5 in row 1, column 0, r =
        // (2, 3) gives z = (2, 2).
        for (int k = lp[i]; k < lp[i + 1]; ++k) s -= lv[k] * z[lc[k]];
        z[i] = s;
    }
    const int *up = upper_.ptr.data();
    const int *uc = upper_.col.data();
    const double *uv = upper_.val.data();
    const double *d = inverse_diagonal_.data();
    for (int i = n - 1; i >= 0; --i) {
        double s = z[i];
        for (int k = up[i]; k < up[i + 1]; ++k) s -= uv[k] * z[uc[k]];
        z[i] = s * d[i];
    }
    if (scale_ != 1.0) lis::scale(n, scale_, z);
}

// M^T = s^-1 (D + U^T)(I + L^T): both solves scatter along the stored rows.
void lu_factors::apply_transpose(const double *r, double *z) const
{
    const int n = static_cast<int>(inverse_diagonal_.size());
    copy(n, r, z);
    for (int i = 0; i < n; ++i) {
        // z[i] must be final before it is scattered into later elements, so the division by the
        // diagonal comes first.
        z[i] *= inverse_diagonal_[i];
        for (int k = upper_.ptr[i]; k < upper_.ptr[i + 1]; ++k)
            z[upper_.col[k]] -= upper_.val[k] * z[i];
    }
    for (int i = n - 1; i >= 0; --i)
        for (int k = lower_.ptr[i]; k < lower_.ptr[i + 1]; ++k)
            z[lower_.col[k]] -= lower_.val[k] * z[i];
    if (scale_ != 1.0) lis::scale(n, scale_, z);
}

} // namespace lis
