/*
 * Picks or builds the system that a solve iterates on and maps unknowns between it and the
 * caller's system. The constructor turns the diagonal into factors, multiplies a copy of the
 * matrix values and of b by them, and wraps that copy with the caller's own index arrays. Without
 * scaling, matrix and right-hand side point straight at the caller's data, so A and b must outlive
 * the object in both cases.
 */
#include "scaling.h"

#include "preconditioners.h"

namespace lis {

namespace {

system_matrix over(const lis_matrix_struct &A, const double *values)
{
    if (A.storage == LIS_MATRIX_DNS) return system_matrix::dense(A.n, values);
    return system_matrix::crs({A.n, A.row_ptr, A.col_idx, values});
}

// Row factors r and column factors c: A(i,j) becomes r[i] * A(i,j) * c[j].
std::vector<double> scale_values(const lis_matrix_struct &A, const std::vector<double> &r,
                                 const std::vector<double> *c)
{
    std::vector<double> v;
    if (A.storage == LIS_MATRIX_DNS) {
        // The wide type keeps n * n from overflowing int: n = 50000 already gives 2.5e9 elements.
        const std::ptrdiff_t n = A.n;
        v.assign(A.dense, A.dense + n * n);
        for (std::ptrdiff_t j = 0; j < n; ++j)
            for (std::ptrdiff_t i = 0; i < n; ++i) v[i + j * n] *= r[i] * (c ? (*c)[j] : 1.0);
        return v;
    }
    v.assign(A.values, A.values + A.nnz);
    for (int i = 0; i < A.n; ++i)
        for (int k = A.row_ptr[i]; k < A.row_ptr[i + 1]; ++k)
            v[k] *= r[i] * (c ? (*c)[A.col_idx[k]] : 1.0);
    return v;
}

} // namespace

scaled_system::scaled_system(const lis_matrix_struct &A, const double *b, int scale)
{
    const double *original = A.storage == LIS_MATRIX_DNS ? A.dense : A.values;
    if (scale == LIS_SCALE_NONE) {
        matrix_.emplace(over(A, original));
        rhs_ = b;
        return;
    }
    std::vector<double> d = over(A, original).diagonal();
    for (double &v : d) {
        if (breaks_down(v)) throw setup_breakdown{};
        // A diagonal element of -4 gives the factor -0.25 under Jacobi scaling, so the scaled
        // element is 1; symmetric scaling gives 0.5 and -4 * 0.5 * 0.5 = -1, keeping the sign.
        v = scale == LIS_SCALE_JACOBI ? 1.0 / v : 1.0 / std::sqrt(std::fabs(v));
    }
    values_ = scale_values(A, d, scale == LIS_SCALE_JACOBI ? nullptr : &d);
    scaled_rhs_.resize(static_cast<std::size_t>(A.n));
    multiply(A.n, d.data(), b, scaled_rhs_.data());
    // Moved out only after the matrix and b have used d; left empty otherwise, which is how
    // scales_unknowns() tells the cases apart.
    if (scale == LIS_SCALE_SYMM_DIAG) unknown_scale_ = std::move(d);
    matrix_.emplace(over(A, values_.data()));
    rhs_ = scaled_rhs_.data();
}

void scaled_system::to_scaled(const double *x, double *y) const
{
    for (std::size_t i = 0; i < unknown_scale_.size(); ++i) y[i] = x[i] / unknown_scale_[i];
}

void scaled_system::from_scaled(const double *y, double *x) const
{
    multiply(static_cast<int>(unknown_scale_.size()), unknown_scale_.data(), y, x);
}

} // namespace lis
