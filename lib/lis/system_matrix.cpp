/*
 * Gives the solvers one interface to a matrix held either dense by columns or as compressed rows.
 * A non-null dense_ selects the dense branch. rows() converts a dense matrix on first use and
 * keeps the arrays in members that the returned view points into.
 */
#include "solve_context.h"

namespace lis {

void system_matrix::apply(const double *x, double *y) const
{
    if (dense_)
        dense_matvec(n_, dense_, x, y);
    else
        csr_matvec(crs_, x, y);
}

void system_matrix::apply_transpose(const double *x, double *y) const
{
    if (dense_)
        dense_matvec_transpose(n_, dense_, x, y);
    else
        csr_matvec_transpose(crs_, x, y);
}

const csr_view &system_matrix::rows() const
{
    if (!dense_) return crs_;
    // Once assigned, row_ptr_ has n_ + 1 elements, so it is non-empty even for n_ = 0.
    if (row_ptr_.empty()) {
        row_ptr_.assign(static_cast<std::size_t>(n_) + 1, 0);
        for (int i = 0; i < n_; ++i) {
            for (int j = 0; j < n_; ++j) {
                const double v = dense_[i + static_cast<std::ptrdiff_t>(j) * n_];
                if (v == 0.0) continue;
                col_idx_.push_back(j);
                row_val_.push_back(v);
            }
            row_ptr_[i + 1] = static_cast<int>(col_idx_.size());
        }
        // The pointers are taken only now because push_back may move the arrays.
        rows_ = {n_, row_ptr_.data(), col_idx_.data(), row_val_.data()};
    }
    return rows_;
}

std::vector<double> system_matrix::diagonal() const
{
    std::vector<double> d(static_cast<std::size_t>(n_), 0.0);
    if (dense_) {
        for (int i = 0; i < n_; ++i) d[i] = dense_[i + static_cast<std::ptrdiff_t>(i) * n_];
        return d;
    }
    // Repeated diagonal entries add up; a row without one leaves 0.0.
    for (int i = 0; i < n_; ++i)
        for (int k = crs_.ptr[i]; k < crs_.ptr[i + 1]; ++k)
            if (crs_.col[k] == i) d[i] += crs_.val[k];
    return d;
}

double residual(const system_matrix &A, const double *b, const double *x, double *r)
{
    A.apply(x, r);
    // r holds A x before this call and b - A x after it.
    xpay(A.n(), b, -1.0, r);
    return nrm2(A.n(), r);
}

} // namespace lis
