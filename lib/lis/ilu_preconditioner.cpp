// ILU(k): incomplete LU factorisation keeping the fill-in of level k and
// below (level 0 is the pattern of A itself, with the diagonal).
#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "lu_factors.h"
#include "memory_check.h"
#include "preconditioners.h"

namespace lis {

namespace {

// Pattern of one factor row: sorted columns with their fill levels.
struct pattern {
    std::vector<int> ptr{0};
    std::vector<int> col;
    std::vector<int> level;
};

// A's rows sorted by column, repeats summed, the diagonal always present.
struct sorted_rows {
    std::vector<int> ptr{0};
    std::vector<int> col;
    std::vector<double> val;
};

sorted_rows sort_rows(const csr_view &A)
{
    sorted_rows s;
    s.col.reserve(static_cast<std::size_t>(A.ptr[A.n]) + static_cast<std::size_t>(A.n));
    s.val.reserve(s.col.capacity());
    std::vector<std::pair<int, double>> row;
    for (int i = 0; i < A.n; ++i) {
        row.clear();
        row.emplace_back(i, 0.0);
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) row.emplace_back(A.col[k], A.val[k]);
        std::stable_sort(row.begin(), row.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &[j, v] : row) {
            if (static_cast<int>(s.col.size()) > s.ptr.back() && s.col.back() == j) {
                s.val.back() += v;
            } else {
                s.col.push_back(j);
                s.val.push_back(v);
            }
        }
        s.ptr.push_back(static_cast<int>(s.col.size()));
    }
    return s;
}

// Room for the pattern to double, with what the factors will take for it;
// positions stay ints.
void reserve_fill(pattern &p)
{
    const int64_t size = static_cast<int64_t>(p.col.size());
    if (size >= INT_MAX - 1) throw std::bad_alloc();
    const int64_t room = std::clamp<int64_t>(2 * size, 1024, INT_MAX - 1);
    admit(room - size, 2 * sizeof(int) + sizeof(int) + sizeof(double), "lis ILU fill");
    p.col.reserve(static_cast<std::size_t>(room));
    p.level.reserve(static_cast<std::size_t>(room));
}

// Symbolic factorisation: row i starts from A's pattern at level 0; each
// earlier row k in it (in column order) brings in the columns j > k of its
// upper part at level lev(i,k) + lev(k,j) + 1 when that is at most fill.
pattern fill_pattern(const sorted_rows &A, int n, int fill)
{
    pattern p;
    if (fill == 0) {
        p.ptr = A.ptr;
        p.col = A.col;
        p.level.assign(A.col.size(), 0);
        return p;
    }
    std::vector<int> upper_start(static_cast<std::size_t>(n)); // first entry right of the diagonal
    std::vector<int> next(static_cast<std::size_t>(n) + 1);    // sorted linked list, n ends it
    std::vector<int> level(static_cast<std::size_t>(n), INT_MAX);
    for (int i = 0; i < n; ++i) {
        int head = n;
        for (int k = A.ptr[i + 1] - 1; k >= A.ptr[i]; --k) {
            next[A.col[k]] = head;
            head = A.col[k];
            level[A.col[k]] = 0;
        }
        for (int k = head; k < i; k = next[k]) {
            int before = k;
            for (int e = upper_start[k]; e < p.ptr[k + 1]; ++e) {
                const int j = p.col[e];
                const int l = level[k] + p.level[e] + 1;
                if (l > fill) continue;
                while (next[before] < j) before = next[before];
                if (next[before] == j) {
                    level[j] = std::min(level[j], l);
                } else {
                    next[j] = next[before];
                    next[before] = j;
                    level[j] = l;
                }
                before = j;
            }
        }
        for (int j = head; j < n; j = next[j]) {
            if (j == i) upper_start[i] = static_cast<int>(p.col.size()) + 1;
            if (p.col.size() == p.col.capacity()) reserve_fill(p);
            p.col.push_back(j);
            p.level.push_back(level[j]);
            level[j] = INT_MAX;
        }
        p.ptr.push_back(static_cast<int>(p.col.size()));
    }
    return p;
}

} // namespace

std::unique_ptr<preconditioner> make_ilu(const system_matrix &A, int fill)
{
    const csr_view &rows = A.rows();
    const int n = rows.n;
    const sorted_rows a = sort_rows(rows);
    const pattern p = fill_pattern(a, n, fill);

    triangle lower, upper;
    lower.col.reserve(p.col.size() / 2);
    lower.val.reserve(p.col.size() / 2);
    upper.col.reserve(p.col.size() / 2);
    upper.val.reserve(p.col.size() / 2);
    std::vector<double> inverse_diagonal(static_cast<std::size_t>(n));
    std::vector<double> w(static_cast<std::size_t>(n), 0.0);
    std::vector<int> owner(static_cast<std::size_t>(n), -1); // row whose pattern holds column j
    for (int i = 0; i < n; ++i) {
        for (int e = p.ptr[i]; e < p.ptr[i + 1]; ++e) owner[p.col[e]] = i;
        for (int e = a.ptr[i]; e < a.ptr[i + 1]; ++e) w[a.col[e]] = a.val[e];
        for (int e = p.ptr[i]; e < p.ptr[i + 1] && p.col[e] < i; ++e) {
            const int k = p.col[e];
            const double l = w[k] * inverse_diagonal[k];
            w[k] = l;
            for (int u = upper.ptr[k]; u < upper.ptr[k + 1]; ++u)
                if (owner[upper.col[u]] == i) w[upper.col[u]] -= l * upper.val[u];
        }
        for (int e = p.ptr[i]; e < p.ptr[i + 1]; ++e) {
            const int j = p.col[e];
            if (j < i) {
                lower.col.push_back(j);
                lower.val.push_back(w[j]);
            } else if (j > i) {
                upper.col.push_back(j);
                upper.val.push_back(w[j]);
            } else {
                if (breaks_down(w[j])) throw setup_breakdown{};
                inverse_diagonal[i] = 1.0 / w[j];
            }
            w[j] = 0.0;
        }
        lower.end_row();
        upper.end_row();
    }
    return std::make_unique<lu_factors>(std::move(lower), std::move(upper),
                                        std::move(inverse_diagonal), 1.0);
}

} // namespace lis
