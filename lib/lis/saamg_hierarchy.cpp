#include "saamg_hierarchy.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "memory_check.h"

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
    if (nnz > INT_MAX) throw std::bad_alloc();
    admit(int64_t{rows} + 1, sizeof(int), what);
    admit(nnz, sizeof(int) + sizeof(double), what);
    S.rows = rows;
    S.cols = cols;
    S.ptr.assign(size(rows) + 1, 0);
    S.col.resize(size(nnz));
    S.val.resize(size(nnz));
}

std::vector<int> index_vector(int n, int value)
{
    admit(n, sizeof(int), what);
    return std::vector<int>(size(n), value);
}

// An estimate of the spectral radius of D^-1 A by power steps from a fixed
// start, capped by the bound of its rows.
double spectral_radius(const csr_view &A, const std::vector<double> &d)
{
    const int n = A.n;
    double bound = 0.0;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) s += std::fabs(A.val[k]);
        bound = std::max(bound, s / std::fabs(d[i]));
    }
    admit(2 * int64_t{n}, sizeof(double), what);
    std::vector<double> v(size(n)), y(size(n));
    for (int i = 0; i < n; ++i) v[i] = 1.0 + 0.5 * std::sin(12.9898 * i);
    double rho = 0.0;
    for (int step = 0; step < power_steps; ++step) {
        double vv = 0.0, yy = 0.0;
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) s += A.val[k] * v[A.col[k]];
            y[i] = s / d[i];
            vv += v[i] * v[i];
            yy += y[i] * y[i];
        }
        if (!(yy > 0.0) || !std::isfinite(yy)) break;
        rho = std::sqrt(yy / vv);
        const double scale = 1.0 / std::sqrt(yy);
        for (int i = 0; i < n; ++i) v[i] = y[i] * scale;
    }
    return rho > 0.0 ? std::min(rho, bound) : bound;
}

} // namespace

sparse transpose(const csr_view &A, int cols)
{
    sparse T;
    allocate(T, cols, A.n, A.ptr[A.n]);
    for (int k = 0; k < A.ptr[A.n]; ++k) ++T.ptr[A.col[k] + 1];
    for (int j = 0; j < cols; ++j) T.ptr[j + 1] += T.ptr[j];
    std::vector<int> next = index_vector(cols, 0);
    std::copy(T.ptr.begin(), T.ptr.end() - 1, next.begin());
    for (int i = 0; i < A.n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int at = next[A.col[k]]++;
            T.col[at] = i;
            T.val[at] = A.val[k];
        }
    return T;
}

sparse product(const csr_view &A, const csr_view &B, int cols)
{
    // The pattern first, so that the entries are admitted exactly.
    std::vector<int> mark = index_vector(cols, -1);
    admit(int64_t{A.n} + 1, sizeof(int64_t), what);
    std::vector<int64_t> count(size(A.n) + 1, 0);
    for (int i = 0; i < A.n; ++i) {
        int64_t row = 0;
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int j = A.col[k];
            for (int l = B.ptr[j]; l < B.ptr[j + 1]; ++l)
                if (mark[B.col[l]] != i) {
                    mark[B.col[l]] = i;
                    ++row;
                }
        }
        count[i + 1] = count[i] + row;
    }
    sparse C;
    allocate(C, A.n, cols, count[A.n]);
    std::fill(mark.begin(), mark.end(), -1);
    int at = 0;
    for (int i = 0; i < A.n; ++i) {
        const int start = at;
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int j = A.col[k];
            const double a = A.val[k];
            for (int l = B.ptr[j]; l < B.ptr[j + 1]; ++l) {
                const int c = B.col[l];
                if (mark[c] < start) {
                    mark[c] = at;
                    C.col[at] = c;
                    C.val[at++] = a * B.val[l];
                } else {
                    C.val[mark[c]] += a * B.val[l];
                }
            }
        }
        C.ptr[i + 1] = at;
    }
    return C;
}

std::vector<double> diagonal(const csr_view &A)
{
    admit(A.n, sizeof(double), what);
    std::vector<double> d(size(A.n), 0.0);
    for (int i = 0; i < A.n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
            if (A.col[k] == i) d[i] += A.val[k];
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
    const int64_t most = int64_t{A.ptr[n]} + (At ? At->ptr[n] : 0);
    admit(most, sizeof(int), what);
    std::vector<int> strong;
    strong.reserve(size(most));
    const auto add_strong = [&](const csr_view &M, int i) {
        for (int k = M.ptr[i]; k < M.ptr[i + 1]; ++k) {
            const int j = M.col[k];
            const double v = M.val[k];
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
        if (std::any_of(first, last, [&](int j) { return agg[j] != none; })) continue;
        agg[i] = count;
        for (const int *j = first; j != last; ++j) agg[*j] = count;
        ++count;
    }
    // The rest joins a neighbouring seed aggregate ...
    std::vector<int> seeded = agg;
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
    for (double &v : t) v = 1.0 / std::sqrt(v);

    const double rho = spectral_radius(A, d);
    const double w = rho > 0.0 ? 4.0 / (3.0 * rho) : 0.0;

    sparse P;
    allocate(P, n, count, int64_t{A.ptr[n]} + n);
    std::vector<int> mark = index_vector(count, -1);
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const int start = at;
        const auto add = [&](int c, double v) {
            if (mark[c] < start) {
                mark[c] = at;
                P.col[at] = c;
                P.val[at++] = v;
            } else {
                P.val[mark[c]] += v;
            }
        };
        if (agg[i] >= 0) add(agg[i], t[agg[i]]);
        const double scale = -w / d[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int c = agg[A.col[k]];
            if (c >= 0) add(c, scale * A.val[k] * t[c]);
        }
        P.ptr[i + 1] = at;
    }
    P.col.resize(size(at));
    P.val.resize(size(at));
    return P;
}

} // namespace lis::saamg
