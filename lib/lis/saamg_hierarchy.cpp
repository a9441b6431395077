/*
 * Turns a fine matrix into what the next coarser level needs: rows are grouped over strong
 * couplings, the groups become a smoothed prolongator, and transposes and products give the
 * restriction and the coarse matrix. The group numbers and their count pass from aggregate to
 * smoothed_prolongator, which relies on both. Products and prolongators go through assemble, which
 * runs a row callback twice, first to count entries and then to fill them. No state is kept
 * between calls.
 */
#include "saamg_hierarchy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "memory_check.h"
#include "parallel_loops.h"

namespace lis::saamg {

namespace {

constexpr const char *what = "lis saamg";
constexpr int power_steps = 10;

std::size_t size(int64_t n)
{
    return static_cast<std::size_t>(n);
}

// Takes the arrays of a rows-by-cols matrix with nnz entries.
void allocate(sparse &S, int rows, int cols, int64_t nnz)
{
    // Positions in col and val are stored as int in ptr, so a larger count could not be indexed;
    // it fails before S is changed.
    if (nnz > INT_MAX) throw std::bad_alloc();
    admit(int64_t{rows} + 1, sizeof(int), what);
    admit(nnz, sizeof(int) + sizeof(double), what);
    S.rows = rows;
    S.cols = cols;
    // Only ptr is zeroed. The elements of col and val are left uninitialised, so the caller must
    // write every one of them.
    S.ptr.assign(size(rows) + 1, 0);
    S.col.resize(size(nnz));
    S.val.resize(size(nnz));
}

std::vector<int> index_vector(int n, int value)
{
    admit(n, sizeof(int), what);
    return std::vector<int>(size(n), value);
}

// The rows-by-cols matrix whose row i sums the entries that emit(i, add)
// adds by add(column, value), columns in the order they first come; work:
// about how many entries emit adds in all.  The pattern is counted first,
// so that the entries are admitted exactly; large work is shared by the
// compute threads by ranges of rows, each with a marker array of its own.
template <class Emit> sparse assemble(int rows, int cols, int64_t work, const Emit &emit)
{
    const int threads = velm::threads_for(std::max<int64_t>(rows, work));
    admit(int64_t{threads} * cols, sizeof(int), what);
    std::vector<int> marks(size(threads) * size(cols), -1);
    admit(int64_t{rows} + 1, sizeof(int64_t), what);
    std::vector<int64_t> count(size(rows) + 1, 0);
    velm::for_pieces(rows, threads, [&](int piece, int64_t lo, int64_t hi) {
        int *mark = marks.data() + size(piece) * size(cols);
        for (int i = static_cast<int>(lo); i < hi; ++i) {
            int64_t row = 0;
            emit(i, [&](int c, double) {
                // The row number serves as the stamp, so the markers need no reset between rows;
                // -1 matches no row.
                if (mark[c] != i) {
                    mark[c] = i;
                    ++row;
                }
            });
            count[i + 1] = row;
        }
    });
    // Running sums turn the row lengths into row starts: lengths 2, 0, 3 become 0, 2, 2, 5, and
    // the last is the total.
    for (int i = 0; i < rows; ++i) count[i + 1] += count[i];
    sparse C;
    allocate(C, rows, cols, count[rows]);
    // The second pass stores entry positions in the markers, so row numbers left from the first
    // would be misread as positions.
    std::fill(marks.begin(), marks.end(), -1);
    velm::for_pieces(rows, threads, [&](int piece, int64_t lo, int64_t hi) {
        int *mark = marks.data() + size(piece) * size(cols);
        for (int i = static_cast<int>(lo); i < hi; ++i) {
            const int start = static_cast<int>(count[i]);
            int at = start;
            // The callback must add the same columns as in the first pass, or the row would not
            // fit its counted room.
            emit(i, [&](int c, double v) {
                // Rows of a piece are filled in ascending order, so a marker below start belongs
                // to an earlier row. With start = 5, a marker of 3 means a new entry; it becomes
                // 5, and the next add to that column sums there.
                if (mark[c] < start) {
                    mark[c] = at;
                    C.col[size(at)] = c;
                    C.val[size(at++)] = v;
                } else {
                    C.val[size(mark[c])] += v;
                }
            });
            C.ptr[size(i) + 1] = at;
        }
    });
    return C;
}

// An estimate of the spectral radius of D^-1 A by power steps from a fixed
// start, capped by the bound of its rows.
double spectral_radius(const csr_view &A, const std::vector<double> &d)
{
    const int n = A.n;
    // The largest row sum of |D^-1 A| is a norm of that matrix and so never below its spectral
    // radius, rounding aside. It needs a nonzero d in each row.
    const double bound = velm::blocked_reduce<double>(
        n,
        [&](int64_t lo, int64_t hi) {
            double most = 0.0;
            for (int64_t i = lo; i < hi; ++i) {
                double s = 0.0;
                for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) s += std::fabs(A.val[k]);
                most = std::max(most, s / std::fabs(d[size(i)]));
            }
            return most;
        },
        [](double a, double b) { return std::max(a, b); });
    admit(2 * int64_t{n}, sizeof(double), what);
    std::vector<double> v(size(n)), y(size(n));
    // The start varies from row to row because a constant vector would be mapped to zero by a
    // matrix whose rows sum to zero.
    velm::for_ranges(n, [&](int64_t lo, int64_t hi) {
        for (int64_t i = lo; i < hi; ++i)
            v[size(i)] = 1.0 + 0.5 * std::sin(12.9898 * static_cast<int>(i));
    });
    struct sums {
        double vv, yy;
    };
    double rho = 0.0;
    for (int step = 0; step < power_steps; ++step) {
        const sums s = velm::blocked_reduce<sums>(
            n,
            [&](int64_t lo, int64_t hi) {
                sums part{0.0, 0.0};
                for (int64_t i = lo; i < hi; ++i) {
                    double t = 0.0;
                    for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) t += A.val[k] * v[size(A.col[k])];
                    y[size(i)] = t / d[size(i)];
                    part.vv += v[size(i)] * v[size(i)];
                    part.yy += y[size(i)] * y[size(i)];
                }
                return part;
            },
            [](sums a, sums b) {
                return sums{a.vv + b.vv, a.yy + b.yy};
            });
        // A zero, infinite or NaN product ends the steps, and rho keeps the value of the last good
        // one.
        if (!(s.yy > 0.0) || !std::isfinite(s.yy)) break;
        rho = std::sqrt(s.yy / s.vv);
        const double scale = 1.0 / std::sqrt(s.yy);
        velm::for_ranges(n, [&](int64_t lo, int64_t hi) {
            for (int64_t i = lo; i < hi; ++i) v[size(i)] = y[size(i)] * scale;
        });
    }
    // If the very first step failed, rho is still zero and the row bound stands in for it.
    return rho > 0.0 ? std::min(rho, bound) : bound;
}

} // namespace

sparse transpose(const csr_view &A, int cols)
{
    // A counting sort by columns: each range of rows counts its columns,
    // and its entries of a column follow those of the ranges before.
    const int threads = velm::threads_for(std::max<int64_t>(A.n, A.ptr[A.n]));
    sparse T;
    allocate(T, cols, A.n, A.ptr[A.n]);
    admit(int64_t{threads} * cols, sizeof(int), what);
    std::vector<int> next(size(threads) * size(cols), 0);
    velm::for_pieces(A.n, threads, [&](int piece, int64_t lo, int64_t hi) {
        int *seen = next.data() + size(piece) * size(cols);
        for (int k = A.ptr[lo]; k < A.ptr[hi]; ++k) ++seen[A.col[k]];
    });
    // Counts become first places, column by column and within a column range by range. With counts
    // 2 and 1 for column 0 and 1 and 2 for column 1, the ranges start at 0 and 2, then at 3 and 4,
    // and ptr is 0, 3, 6.
    int at = 0;
    for (int j = 0; j < cols; ++j) {
        T.ptr[size(j)] = at;
        for (int t = 0; t < threads; ++t) {
            int &n = next[size(t) * size(cols) + size(j)];
            const int here = n;
            n = at;
            at += here;
        }
    }
    T.ptr[size(cols)] = at;
    // The rows must be split as in the counting pass, since each range owns just the places it
    // counted; that is why no locking is needed.
    velm::for_pieces(A.n, threads, [&](int piece, int64_t lo, int64_t hi) {
        int *slot = next.data() + size(piece) * size(cols);
        for (int i = static_cast<int>(lo); i < hi; ++i)
            for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
                const int place = slot[A.col[k]]++;
                T.col[size(place)] = i;
                T.val[size(place)] = A.val[k];
            }
    });
    return T;
}

sparse product(const csr_view &A, const csr_view &B, int cols)
{
    // Row i of the product is the sum of a_ij times row j of B, so B needs a row for each column
    // of A. The work passed on is the entry count of A, not the number of multiplications.
    return assemble(A.n, cols, A.ptr[A.n], [&](int i, auto &&add) {
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int j = A.col[k];
            const double a = A.val[k];
            for (int l = B.ptr[j]; l < B.ptr[j + 1]; ++l) add(B.col[l], a * B.val[l]);
        }
    });
}

std::vector<double> diagonal(const csr_view &A)
{
    admit(A.n, sizeof(double), what);
    std::vector<double> d(size(A.n), 0.0);
    velm::for_ranges(A.n, [&](int64_t lo, int64_t hi) {
        for (int64_t i = lo; i < hi; ++i)
            for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
                if (A.col[k] == i) d[size(i)] += A.val[k];
    });
    return d;
}

std::vector<int> aggregate(const csr_view &A, const csr_view *At, const std::vector<double> &d,
                           double theta, int &count)
{
    const int n = A.n;
    const double theta2 = theta * theta;
    // The strength graph, by rows.
    std::vector<int> mark = index_vector(n, -1);
    std::vector<int> sptr = index_vector(n + 1, 0);
    // Room for every entry of both matrices, so strong does not reallocate while it grows.
    const int64_t most = int64_t{A.ptr[n]} + (At ? At->ptr[n] : 0);
    admit(most, sizeof(int), what);
    std::vector<int> strong;
    strong.reserve(size(most));
    const auto add_strong = [&](const csr_view &M, int i) {
        for (int k = M.ptr[i]; k < M.ptr[i + 1]; ++k) {
            const int j = M.col[k];
            const double v = M.val[k];
            // The marker is shared by A and At, so j enters row i's list once even if strong in
            // both. With theta 0.5 and both diagonals 4 the threshold is 4: an entry of -3 is
            // strong, one of -2 is not.
            if (j != i && mark[j] != i && v * v > theta2 * std::fabs(d[i] * d[j])) {
                mark[j] = i;
                strong.push_back(j);
            }
        }
    };
    for (int i = 0; i < n; ++i) {
        add_strong(A, i);
        if (At) add_strong(*At, i);
        sptr[i + 1] = static_cast<int>(strong.size());
    }

    constexpr int none = -1;
    std::vector<int> agg = index_vector(n, none);
    count = 0;
    const auto neighbours = [&](int i) {
        return std::pair{strong.data() + sptr[i], strong.data() + sptr[i + 1]};
    };
    // Seeds whose whole neighbourhood is free.
    for (int i = 0; i < n; ++i) {
        auto [first, last] = neighbours(i);
        if (first == last || agg[i] != none) continue;
        // One taken neighbour is enough to reject a seed, so seed aggregates never overlap.
        if (std::any_of(first, last, [&](int j) { return agg[j] != none; })) continue;
        agg[i] = count;
        for (const int *j = first; j != last; ++j) agg[*j] = count;
        ++count;
    }
    // The rest joins a neighbouring seed aggregate ...
    std::vector<int> seeded = agg;
    // Looking up the copy made before this pass keeps a row that has just joined from drawing in
    // its own neighbours, which would let aggregates grow in chains.
    for (int i = 0; i < n; ++i) {
        auto [first, last] = neighbours(i);
        if (agg[i] != none) continue;
        for (const int *j = first; j != last; ++j)
            if (seeded[*j] != none) {
                agg[i] = seeded[*j];
                break;
            }
    }
    // ... or forms one with its free neighbours.
    for (int i = 0; i < n; ++i) {
        auto [first, last] = neighbours(i);
        // A row with an empty list starts no aggregate, so it keeps -1 unless another row's list
        // took it in.
        if (first == last || agg[i] != none) continue;
        agg[i] = count;
        for (const int *j = first; j != last; ++j)
            if (agg[*j] == none) agg[*j] = count;
        ++count;
    }
    return agg;
}

sparse smoothed_prolongator(const csr_view &A, const std::vector<double> &d,
                            const std::vector<int> &agg, int count)
{
    const int n = A.n;
    admit(count, sizeof(double), what);
    std::vector<double> t(size(count), 0.0);
    for (int i = 0; i < n; ++i)
        if (agg[i] >= 0) t[agg[i]] += 1.0;
    // Each t becomes one over the root of its aggregate's size, 0.5 for four rows, which gives the
    // columns of T unit length. An aggregate without rows would divide by zero.
    for (double &v : t) v = 1.0 / std::sqrt(v);

    const double rho = spectral_radius(A, d);
    // An estimate of 2 gives w = 2/3; a zero estimate leaves T unsmoothed.
    const double w = rho > 0.0 ? 4.0 / (3.0 * rho) : 0.0;

    return assemble(n, count, A.ptr[n], [&](int i, auto &&add) {
        // The row's own entry of T comes first, then the smoothing terms; assemble merges those of
        // one aggregate. With d = 2, w = 2/3, t = 0.5 and entries 2 and -1 in the same aggregate,
        // the result is 0.5 - 1/3 + 1/6 = 1/3.
        if (agg[i] >= 0) add(agg[i], t[size(agg[i])]);
        const double scale = -w / d[size(i)];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int c = agg[size(A.col[k])];
            // Columns outside the coarse space add nothing, but a row that is itself outside can
            // still get entries from aggregated neighbours.
            if (c >= 0) add(c, scale * A.val[k] * t[size(c)]);
        }
    });
}

} // namespace lis::saamg
