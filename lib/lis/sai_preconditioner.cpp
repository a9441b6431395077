// SAI: M ~ A^-1 minimising ||A M - I|| column by column.  Column j of M
// takes the pattern of column j of A^level with the diagonal; where A's
// columns in it do not reach row j (a zero diagonal element), the pattern
// of row j of A is added so that the least-squares problem can.
#include <cmath>

#include "memory_check.h"
#include "preconditioners.h"
#include "sparse_rows.h"

namespace lis {

namespace {

constexpr const char *what = "lis SAI preconditioner";

class approximate_inverse final : public preconditioner {
public:
    explicit approximate_inverse(owned_rows columns) : columns_(std::move(columns)) {}

    void apply(const double *r, double *z) const override
    {
        const int n = columns_.n;
        fill(n, 0.0, z);
        for (int j = 0; j < n; ++j) {
            const double rj = r[j];
            for (int k = columns_.ptr[j]; k < columns_.ptr[j + 1]; ++k)
                z[columns_.col[k]] += columns_.val[k] * rj;
        }
    }

    void apply_transpose(const double *r, double *z) const override
    {
        csr_matvec(columns_.view(), r, z);
    }

private:
    owned_rows columns_; // M by columns: col holds the row of each entry
};

// The least-squares solution of min ||a x - b|| by Householder QR; a is
// rows by cols, column-major, and both are overwritten.  False when a has
// dependent columns.
bool least_squares(int rows, int cols, std::vector<double> &a, std::vector<double> &b,
                   std::vector<double> &x)
{
    auto at = [&](int i, int q) -> double & { return a[static_cast<std::size_t>(q) * rows + i]; };
    for (int q = 0; q < cols; ++q) {
        double norm2 = 0.0;
        for (int i = q; i < rows; ++i) norm2 += at(i, q) * at(i, q);
        const double norm = std::sqrt(norm2);
        if (breaks_down(norm)) return false;
        const double head = at(q, q);
        const double alpha = head > 0.0 ? -norm : norm;
        at(q, q) = head - alpha; // the reflector v = a(q:, q) - alpha e_q
        const double vv = norm2 - head * head + at(q, q) * at(q, q);
        auto reflect = [&](double *y) {
            double s = 0.0;
            for (int i = q; i < rows; ++i) s += at(i, q) * y[i];
            s *= 2.0 / vv;
            for (int i = q; i < rows; ++i) y[i] -= s * at(i, q);
        };
        for (int c = q + 1; c < cols; ++c) reflect(&at(0, c));
        reflect(b.data());
        at(q, q) = alpha;
    }
    x.assign(static_cast<std::size_t>(cols), 0.0);
    for (int q = cols - 1; q >= 0; --q) {
        double s = b[q];
        for (int c = q + 1; c < cols; ++c) s -= at(q, c) * x[c];
        x[q] = s / at(q, q);
    }
    return true;
}

} // namespace

std::unique_ptr<preconditioner> make_sai(const system_matrix &A, int level)
{
    const csr_view &rows = A.rows();
    const int n = rows.n;
    const owned_rows columns = transpose(rows, what); // A by columns
    admit(int64_t{n}, 4 * sizeof(int), what);
    std::vector<int> in_pattern(static_cast<std::size_t>(n), 0);
    std::vector<int> row_position(static_cast<std::size_t>(n), -1);
    std::vector<int> pattern, reached; // J and I of the current column
    std::vector<double> a, b, x;

    owned_rows inverse;
    inverse.n = n;
    const int64_t expected = int64_t{rows.ptr[n]} + n;
    auto add_to_pattern = [&](int k) {
        if (in_pattern[k]) return;
        in_pattern[k] = 1;
        pattern.push_back(k);
        for (int e = columns.ptr[k]; e < columns.ptr[k + 1]; ++e) {
            const int i = columns.col[e];
            if (row_position[i] < 0) {
                row_position[i] = static_cast<int>(reached.size());
                reached.push_back(i);
            }
        }
    };
    for (int j = 0; j < n; ++j) {
        add_to_pattern(j);
        std::size_t level_start = 0;
        for (int step = 0; step < level; ++step) {
            const std::size_t level_end = pattern.size();
            for (std::size_t p = level_start; p < level_end; ++p)
                for (int e = columns.ptr[pattern[p]]; e < columns.ptr[pattern[p] + 1]; ++e)
                    add_to_pattern(columns.col[e]);
            if (pattern.size() == level_end) break;
            level_start = level_end;
        }
        if (row_position[j] < 0)
            for (int e = rows.ptr[j]; e < rows.ptr[j + 1]; ++e) add_to_pattern(rows.col[e]);

        const int m_rows = static_cast<int>(reached.size());
        const int m_cols = static_cast<int>(pattern.size());
        const int64_t cells = int64_t{m_rows} * m_cols;
        if (cells > static_cast<int64_t>(a.capacity())) admit(cells, sizeof(double), what);
        a.assign(static_cast<std::size_t>(cells), 0.0);
        for (int q = 0; q < m_cols; ++q)
            for (int e = columns.ptr[pattern[q]]; e < columns.ptr[pattern[q] + 1]; ++e)
                a[static_cast<std::size_t>(q) * m_rows + row_position[columns.col[e]]] +=
                    columns.val[e];
        b.assign(static_cast<std::size_t>(m_rows), 0.0);
        if (row_position[j] >= 0) b[row_position[j]] = 1.0;
        if (row_position[j] < 0 || !least_squares(m_rows, m_cols, a, b, x))
            refuse_matrix("SAI preconditioner: the matrix is singular (column " +
                          std::to_string(j + 1) + ")");
        for (int q = 0; q < m_cols; ++q) {
            if (x[q] == 0.0) continue;
            reserve_entry(inverse, expected, what);
            inverse.col.push_back(pattern[q]);
            inverse.val.push_back(x[q]);
        }
        inverse.end_row();
        for (int k : pattern) in_pattern[k] = 0;
        for (int i : reached) row_position[i] = -1;
        pattern.clear();
        reached.clear();
    }
    return std::make_unique<approximate_inverse>(std::move(inverse));
}

} // namespace lis
