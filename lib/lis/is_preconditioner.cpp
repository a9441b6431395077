// I+S: M^-1 = (I + alpha S^(m)) D^-1, where D = diag(A) and S^(m) holds the
// first m superdiagonals of I - D^-1 A: z_i = r_i / a_ii plus
// -alpha a_ij / (a_ii a_jj) r_j for i < j <= i + m.
#include "memory_check.h"
#include "preconditioners.h"
#include "sparse_rows.h"

namespace lis {

namespace {

// Holds M^-1 as two ready-made parts, the inverse diagonal and a strictly upper band that already
// contains alpha and both diagonal scalings, so applying it needs no division or triangular solve.
class i_plus_s final : public preconditioner {
public:
    i_plus_s(std::vector<double> inverse_diagonal, owned_rows upper)
        : inverse_diagonal_(std::move(inverse_diagonal)), upper_(std::move(upper))
    {
    }

    // Row i reads r[i] and entries of r to its right, adding up repeated columns.
    void apply(const double *r, double *z) const override
    {
        const int n = upper_.n;
        const int *ptr = upper_.ptr.data();
        const int *col = upper_.col.data();
        const double *val = upper_.val.data();
        for (int i = 0; i < n; ++i) {
            double s = inverse_diagonal_[i] * r[i];
            for (int k = ptr[i]; k < ptr[i + 1]; ++k) s += val[k] * r[col[k]];
            z[i] = s;
        }
    }

    // The diagonal part is its own transpose; the band is scattered by column instead of gathered
    // by row. r is read again after z has been written, so the two must not overlap.
    void apply_transpose(const double *r, double *z) const override
    {
        const int n = upper_.n;
        multiply(n, inverse_diagonal_.data(), r, z);
        for (int i = 0; i < n; ++i)
            for (int k = upper_.ptr[i]; k < upper_.ptr[i + 1]; ++k)
                z[upper_.col[k]] += upper_.val[k] * r[i];
    }

private:
    std::vector<double> inverse_diagonal_;
    owned_rows upper_;
};

} // namespace

std::unique_ptr<preconditioner> make_is(const system_matrix &A, double alpha, int m)
{
    const csr_view &rows = A.rows();
    const int n = rows.n;
    admit(n, sizeof(double), "lis I+S preconditioner");
    std::vector<double> d = A.diagonal();
    for (int i = 0; i < n; ++i) {
        // Checked before the reciprocal is taken; the message counts rows from 1.
        if (breaks_down(d[i]))
            refuse_matrix("I+S preconditioner: zero diagonal element in row " +
                          std::to_string(i + 1));
        d[i] = 1.0 / d[i];
    }
    // With m = 2, row 3 keeps columns 4 and 5. With m = 0 nothing is kept and the result is plain
    // diagonal scaling.
    auto in_band = [m](int i, int j) { return j > i && j - i <= m; };
    // Counting first gives admit the exact size and lets the arrays be reserved once.
    int64_t entries = 0;
    for (int i = 0; i < n; ++i)
        for (int k = rows.ptr[i]; k < rows.ptr[i + 1]; ++k) entries += in_band(i, rows.col[k]);
    admit(entries, sizeof(int) + sizeof(double), "lis I+S preconditioner");
    admit(int64_t{n} + 1, sizeof(int), "lis I+S preconditioner");
    owned_rows upper;
    upper.n = n;
    upper.ptr.reserve(static_cast<std::size_t>(n) + 1);
    upper.col.reserve(static_cast<std::size_t>(entries));
    upper.val.reserve(static_cast<std::size_t>(entries));
    for (int i = 0; i < n; ++i) {
        for (int k = rows.ptr[i]; k < rows.ptr[i + 1]; ++k) {
            const int j = rows.col[k];
            if (!in_band(i, j)) continue;
            upper.col.push_back(j);
            // d holds reciprocals by now. With alpha = 1, a_ij = -1, a_ii = 2 and a_jj = 4 the
            // entry is 1 * 0.5 * 0.25 = 0.125.
            upper.val.push_back(-alpha * rows.val[k] * d[i] * d[j]);
        }
        // Runs for rows without band entries too, so that ptr stays aligned with the row numbers.
        upper.end_row();
    }
    return std::make_unique<i_plus_s>(std::move(d), std::move(upper));
}

} // namespace lis
