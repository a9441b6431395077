// RIC2S: a robust incomplete Cholesky factorisation of second order,
// S A S + sigma I ~ U^T U with S = diag(A)^-1/2.  Row i of the factor is
// split by magnitude relative to its pivot: entries of at least tau go to U,
// entries between tau^2 and tau to a second factor R that only takes part
// in later rows (U^T R + R^T U is kept, R^T R dropped), smaller ones are
// dropped and gamma times their size is added to both diagonal elements
// they couple: with gamma 1 the error of the dropping is positive
// semidefinite, so it cannot make a pivot of a positive definite A
// non-positive.
#include <algorithm>
#include <cmath>

#include "memory_check.h"
#include "preconditioners.h"
#include "sparse_rows.h"

namespace lis {

namespace {

constexpr const char *what = "lis RIC2S preconditioner";

class cholesky_factor final : public preconditioner {
public:
    cholesky_factor(owned_rows upper, std::vector<double> inverse_diagonal,
                    std::vector<double> scale)
        : upper_(std::move(upper)), inverse_diagonal_(std::move(inverse_diagonal)),
          scale_(std::move(scale))
    {
    }

    // z := S U^-1 U^-T S r
    void apply(const double *r, double *z) const override
    {
        const int n = upper_.n;
        const int *ptr = upper_.ptr.data();
        const int *col = upper_.col.data();
        const double *val = upper_.val.data();
        const double *dinv = inverse_diagonal_.data();
        multiply(n, scale_.data(), r, z);
        for (int i = 0; i < n; ++i) {
            const double t = z[i] * dinv[i];
            z[i] = t;
            for (int k = ptr[i]; k < ptr[i + 1]; ++k) z[col[k]] -= val[k] * t;
        }
        for (int i = n - 1; i >= 0; --i) {
            double s = z[i];
            for (int k = ptr[i]; k < ptr[i + 1]; ++k) s -= val[k] * z[col[k]];
            z[i] = s * dinv[i];
        }
        multiply(n, scale_.data(), z, z);
    }
    void apply_transpose(const double *r, double *z) const override { apply(r, z); }

private:
    owned_rows upper_; // strictly upper part of U
    std::vector<double> inverse_diagonal_;
    std::vector<double> scale_;
};

// The rows of a factor whose next entry lies in each column: at step i the
// rows in list i are those with an entry in column i.
class column_lists {
public:
    explicit column_lists(int n)
        : head_(static_cast<std::size_t>(n), -1), next_(static_cast<std::size_t>(n), -1),
          position_(static_cast<std::size_t>(n), 0)
    {
    }
    int head(int column) const { return head_[column]; }
    int next(int row) const { return next_[row]; }
    int position(int row) const { return position_[row]; }
    // Puts row into the list of the column of its entry at position, if any.
    void link(const owned_rows &f, int row, int position)
    {
        position_[row] = position;
        if (position >= f.ptr[row + 1]) return;
        const int column = f.col[position];
        next_[row] = head_[column];
        head_[column] = row;
    }
    void clear(int column) { head_[column] = -1; }

private:
    std::vector<int> head_, next_, position_;
};

} // namespace

std::unique_ptr<preconditioner> make_ric2s(const system_matrix &A, double tau, double sigma,
                                           double gamma)
{
    const csr_view &rows = A.rows();
    const int n = rows.n;
    admit(n, 6 * sizeof(double) + 8 * sizeof(int), what);
    std::vector<double> scale = A.diagonal();
    for (int i = 0; i < n; ++i) {
        if (!(scale[i] > 0.0 && std::isfinite(scale[i])))
            refuse_matrix("RIC2S preconditioner: the diagonal element in row " +
                          std::to_string(i + 1) + " is not positive");
        scale[i] = 1.0 / std::sqrt(scale[i]);
    }
    owned_rows U, R;
    U.n = R.n = n;
    const int64_t expected = int64_t{rows.ptr[n]} + n;
    column_lists in_u(n), in_r(n);
    const auto order = static_cast<std::size_t>(n);
    std::vector<double> inverse_diagonal(order), w(order, 0.0), extra(order, 0.0);
    std::vector<double> u_at(order, 0.0), r_at(order, 0.0);
    std::vector<char> used(order, 0), updating(order, 0);
    std::vector<int> nonzero, earlier, kept_u, kept_r;
    auto touch = [&](int j) {
        if (!used[j]) {
            used[j] = 1;
            nonzero.push_back(j);
        }
    };
    for (int i = 0; i < n; ++i) {
        double pivot = 1.0 + sigma + extra[i];
        for (int k = rows.ptr[i]; k < rows.ptr[i + 1]; ++k) {
            const int j = rows.col[k];
            if (j <= i) continue;
            touch(j);
            w[j] += rows.val[k] * scale[i] * scale[j];
        }
        // Rows k < i with an entry in column i, in U (u_at) or R (r_at).
        for (int k = in_u.head(i); k >= 0; k = in_u.next(k)) {
            u_at[k] = U.val[in_u.position(k)];
            if (!updating[k]) earlier.push_back(k);
            updating[k] = 1;
        }
        for (int k = in_r.head(i); k >= 0; k = in_r.next(k)) {
            r_at[k] = R.val[in_r.position(k)];
            if (!updating[k]) earlier.push_back(k);
            updating[k] = 1;
        }
        // Entry (k, i) lies in U or in R, so one of u and r is zero: the
        // pivot loses u^2 (r^2 is of second order).
        for (int k : earlier) {
            const double u = u_at[k], r = r_at[k];
            pivot -= u * u;
            const int u_from = in_u.position(k) + (u != 0.0 ? 1 : 0);
            for (int e = u_from; e < U.ptr[k + 1]; ++e) {
                touch(U.col[e]);
                w[U.col[e]] -= (u + r) * U.val[e];
            }
            const int r_from = in_r.position(k) + (r != 0.0 ? 1 : 0);
            if (u != 0.0)
                for (int e = r_from; e < R.ptr[k + 1]; ++e) {
                    touch(R.col[e]);
                    w[R.col[e]] -= u * R.val[e];
                }
        }
        // Move the rows on past column i.
        for (int k : earlier) {
            if (u_at[k] != 0.0) in_u.link(U, k, in_u.position(k) + 1);
            if (r_at[k] != 0.0) in_r.link(R, k, in_r.position(k) + 1);
            u_at[k] = r_at[k] = 0.0;
            updating[k] = 0;
        }
        in_u.clear(i);
        in_r.clear(i);
        earlier.clear();
        // Relinking above pushed rows into lists of later columns only, so
        // clearing list i after the walk loses nothing.

        const double size = pivot > 0.0 ? std::sqrt(pivot) : 1.0;
        std::sort(nonzero.begin(), nonzero.end());
        for (int j : nonzero) {
            const double v = std::abs(w[j]) / size;
            if (v >= tau && v != 0.0) {
                kept_u.push_back(j);
            } else if (v >= tau * tau && v != 0.0) {
                kept_r.push_back(j);
            } else {
                pivot += gamma * std::abs(w[j]);
                extra[j] += gamma * std::abs(w[j]);
            }
        }
        if (!(pivot > 0.0 && std::isfinite(pivot)))
            refuse_matrix("RIC2S preconditioner: the pivot of row " + std::to_string(i + 1) +
                          " is not positive");
        const double diagonal = std::sqrt(pivot);
        inverse_diagonal[i] = 1.0 / diagonal;
        // Row i of a factor: the kept entries over the pivot, and the row
        // joins the list of the column of its first entry.
        auto store = [&](owned_rows &f, column_lists &lists, const std::vector<int> &kept) {
            const int start = static_cast<int>(f.col.size());
            for (int j : kept) {
                reserve_entry(f, expected, what);
                f.col.push_back(j);
                f.val.push_back(w[j] / diagonal);
            }
            f.end_row();
            lists.link(f, i, start);
        };
        store(U, in_u, kept_u);
        store(R, in_r, kept_r);
        for (int j : nonzero) {
            w[j] = 0.0;
            used[j] = 0;
        }
        nonzero.clear();
        kept_u.clear();
        kept_r.clear();
    }
    return std::make_unique<cholesky_factor>(std::move(U), std::move(inverse_diagonal),
                                             std::move(scale));
}

} // namespace lis
