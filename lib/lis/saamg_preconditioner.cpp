// Smoothed-aggregation algebraic multigrid, one V-cycle per application:
// Gauss-Seidel before the coarse correction, the reverse sweep after it, a
// direct solve on the coarsest level.  The symmetric variant restricts with
// P^T, which keeps the cycle symmetric for CG; the unsymmetric one builds
// its restriction from A^T (strength from A and A^T alike).
#include <cmath>
#include <cstdio>
#include <new>

#include "memory_check.h"
#include "parallel_loops.h"
#include "preconditioners.h"
#include "saamg_hierarchy.h"

namespace lis {

namespace {

using saamg::sparse;

constexpr const char *what = "lis saamg";
// Coarsening stops at this order, or when a level would keep more than
// stall of its rows.
constexpr int coarse_order = 64;
constexpr double stall = 0.85;
constexpr int most_levels = 30;
// The coarsest level is factored when it is this small, otherwise smoothed.
constexpr int direct_order = 1000;
constexpr int coarse_sweeps = 8;

std::vector<double> doubles(int64_t n)
{
    admit(n, sizeof(double), what);
    return std::vector<double>(static_cast<std::size_t>(n), 0.0);
}

[[noreturn]] void refuse(const char *why, int row)
{
    std::fprintf(stderr, "lis: SA-AMG preconditioner: %s (row %d)\n", why, row + 1);
    throw setup_breakdown{};
}

std::vector<double> inverse_diagonal(const csr_view &A, const char *why)
{
    std::vector<double> d = saamg::diagonal(A);
    for (int i = 0; i < A.n; ++i) {
        if (breaks_down(d[i])) refuse(why, i);
        d[i] = 1.0 / d[i];
    }
    return d;
}

// What the cycle reads at one level: the restriction is Q^T for the
// n-by-nc matrix Q kept by rows (Q = P for R = P^T).  The transposed cycle
// runs on A^T with P^T as restriction and R^T as prolongation.  A large
// level also has Q^T by rows, for restricting on the compute threads, and a
// work vector of its order.
struct stage {
    csr_view A;
    const double *dinv;
    csr_view Q;
    csr_view prolongation;
    csr_view Qt;
    double *work;
};

// A Gauss-Seidel sweep, forward or backward.  On a large level it is
// Gauss-Seidel within the fixed blocks of the rows and Jacobi between them:
// an entry outside the row's block reads x as it was before the sweep, so
// the result does not depend on the thread count, and the backward sweep
// stays the adjoint of the forward one.  x_zero: x is zero on entry.
template <bool forward> void sweep(const stage &s, const double *b, double *x, bool x_zero)
{
    const csr_view &A = s.A;
    const auto relax = [&](int i, int first, int last, const double *before) {
        double r = b[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int j = A.col[k];
            if (j >= first && j < last)
                r -= A.val[k] * x[j];
            else if (before)
                r -= A.val[k] * before[j];
        }
        x[i] += r * s.dinv[i];
    };
    if (!velm::is_large(A.n)) {
        for (int k = 0; k < A.n; ++k) relax(forward ? k : A.n - 1 - k, 0, A.n, nullptr);
        return;
    }
    const double *before = nullptr;
    if (!x_zero) {
        velm::copy_doubles(A.n, x, s.work);
        before = s.work;
    }
    velm::for_blocks(A.n, [&](int64_t lo, int64_t hi) {
        const int first = static_cast<int>(lo), last = static_cast<int>(hi);
        for (int k = first; k < last; ++k)
            relax(forward ? k : last - 1 - (k - first), first, last, before);
    });
}

// cb := Q^T (b - A x), row by row of A and Q.
void restrict_residual(const stage &s, const double *b, const double *x, int nc, double *cb)
{
    const csr_view &A = s.A;
    const csr_view &Q = s.Q;
    if (velm::is_large(A.n)) {
        double *r = s.work;
        velm::for_ranges(A.n, [&](int64_t lo, int64_t hi) {
            for (int64_t i = lo; i < hi; ++i) {
                double v = b[i];
                for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) v -= A.val[k] * x[A.col[k]];
                r[i] = v;
            }
        });
        const csr_view &Qt = s.Qt;
        velm::for_ranges(nc, velm::threads_for(A.n), [&](int64_t lo, int64_t hi) {
            for (int64_t c = lo; c < hi; ++c) {
                double v = 0.0;
                for (int k = Qt.ptr[c]; k < Qt.ptr[c + 1]; ++k) v += Qt.val[k] * r[Qt.col[k]];
                cb[c] = v;
            }
        });
        return;
    }
    fill(nc, 0.0, cb);
    for (int i = 0; i < A.n; ++i) {
        double r = b[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) r -= A.val[k] * x[A.col[k]];
        for (int k = Q.ptr[i]; k < Q.ptr[i + 1]; ++k) cb[Q.col[k]] += Q.val[k] * r;
    }
}

void add_product(const csr_view &P, const double *e, double *x)
{
    velm::for_ranges(P.n, [&](int64_t lo, int64_t hi) {
        for (int64_t i = lo; i < hi; ++i) {
            double v = 0.0;
            for (int k = P.ptr[i]; k < P.ptr[i + 1]; ++k) v += P.val[k] * e[P.col[k]];
            x[i] += v;
        }
    });
}

// LU with partial pivoting of the dense coarsest matrix, row-major.
class dense_lu {
public:
    void factor(const csr_view &A)
    {
        n_ = A.n;
        admit(int64_t{n_} * n_, sizeof(double), what);
        lu_.assign(static_cast<std::size_t>(n_) * n_, 0.0);
        pivot_.assign(static_cast<std::size_t>(n_), 0);
        for (int i = 0; i < n_; ++i)
            for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) at(i, A.col[k]) += A.val[k];
        for (int j = 0; j < n_; ++j) {
            int p = j;
            for (int i = j + 1; i < n_; ++i)
                if (std::fabs(at(i, j)) > std::fabs(at(p, j))) p = i;
            if (breaks_down(at(p, j))) refuse("singular coarsest level", j);
            pivot_[j] = p;
            if (p != j)
                for (int k = 0; k < n_; ++k) std::swap(at(p, k), at(j, k));
            const double inv = 1.0 / at(j, j);
            for (int i = j + 1; i < n_; ++i) {
                const double l = at(i, j) * inv;
                at(i, j) = l;
                if (l == 0.0) continue;
                double *ri = &at(i, 0);
                const double *rj = &at(j, 0);
                for (int k = j + 1; k < n_; ++k) ri[k] -= l * rj[k];
            }
        }
    }

    // x := A^-1 b
    void solve(const double *b, double *x) const
    {
        copy(n_, b, x);
        for (int j = 0; j < n_; ++j) std::swap(x[j], x[pivot_[j]]);
        for (int i = 0; i < n_; ++i)
            for (int k = 0; k < i; ++k) x[i] -= at(i, k) * x[k];
        for (int i = n_ - 1; i >= 0; --i) {
            for (int k = i + 1; k < n_; ++k) x[i] -= at(i, k) * x[k];
            x[i] /= at(i, i);
        }
    }

    // x := A^-T b, with A = Pi^T L U: U^T L^T Pi x = b.
    void solve_transpose(const double *b, double *x) const
    {
        copy(n_, b, x);
        for (int i = 0; i < n_; ++i) {
            x[i] /= at(i, i);
            for (int k = i + 1; k < n_; ++k) x[k] -= at(i, k) * x[i];
        }
        for (int i = n_ - 1; i >= 0; --i)
            for (int k = 0; k < i; ++k) x[k] -= at(i, k) * x[i];
        for (int j = n_ - 1; j >= 0; --j) std::swap(x[j], x[pivot_[j]]);
    }

private:
    double &at(int i, int j) { return lu_[static_cast<std::size_t>(i) * n_ + j]; }
    double at(int i, int j) const { return lu_[static_cast<std::size_t>(i) * n_ + j]; }

    int n_ = 0;
    std::vector<double> lu_;
    std::vector<int> pivot_;
};

class saamg_preconditioner final : public preconditioner {
public:
    saamg_preconditioner(const csr_view &A, double theta, bool unsymmetric, bool transposed);

    void apply(const double *r, double *z) const override { cycle(forward_, false, 0, r, z); }
    void apply_transpose(const double *r, double *z) const override
    {
        cycle(backward_, true, 0, r, z);
    }

private:
    struct level {
        sparse A;            // coarse levels only: the finest is the caller's matrix
        sparse At, P, R, Rt; // Rt = R^T when R != P^T; R kept on large levels only
        sparse Pt;           // P^T for the transposed cycle of a large unsymmetric level
        std::vector<double> dinv;
        mutable std::vector<double> x, b, work; // the cycle's work vectors
    };

    void cycle(const std::vector<stage> &stages, bool transposed, std::size_t l, const double *b,
               double *x) const;
    void coarse_solve(const stage &s, bool transposed, const double *b, double *x) const;

    std::vector<level> levels_;
    std::vector<stage> forward_, backward_;
    dense_lu coarsest_;
    bool direct_ = false;
};

saamg_preconditioner::saamg_preconditioner(const csr_view &A0, double theta, bool unsymmetric,
                                           bool transposed)
{
    levels_.reserve(most_levels);
    std::vector<csr_view> matrices{A0};
    levels_.emplace_back();
    levels_.back().dinv = inverse_diagonal(A0, "zero diagonal element");
    while (levels_.size() < most_levels) {
        level &f = levels_.back();
        const csr_view A = matrices.back();
        if (A.n <= coarse_order) break;
        if (unsymmetric || transposed) f.At = saamg::transpose(A, A.n);
        const csr_view At = f.At.view();
        const std::vector<double> d = saamg::diagonal(A);
        int count = 0;
        const std::vector<int> agg =
            saamg::aggregate(A, unsymmetric ? &At : nullptr, d, theta, count);
        if (count == 0 || count > stall * A.n) break;
        f.P = saamg::smoothed_prolongator(A, d, agg, count);
        if (unsymmetric) {
            f.Rt = saamg::smoothed_prolongator(At, d, agg, count);
            f.R = saamg::transpose(f.Rt.view(), count);
        } else {
            f.R = saamg::transpose(f.P.view(), count);
        }
        level c;
        c.A = saamg::product(f.R.view(), saamg::product(A, f.P.view(), count).view(), count);
        if (!velm::is_large(A.n))
            f.R = sparse{}; // restricting by the rows of P or R^T
        else if (transposed && unsymmetric)
            f.Pt = saamg::transpose(f.P.view(), count);
        c.dinv = inverse_diagonal(c.A.view(), "zero diagonal element on a coarse level");
        matrices.push_back(c.A.view());
        levels_.push_back(std::move(c));
    }
    level &last = levels_.back();
    direct_ = matrices.back().n <= direct_order;
    if (direct_)
        coarsest_.factor(matrices.back());
    else if (transposed && last.At.rows == 0)
        last.At = saamg::transpose(matrices.back(), matrices.back().n);

    for (std::size_t l = 0; l < levels_.size(); ++l) {
        level &v = levels_[l];
        const int n = matrices[l].n;
        if (l > 0) {
            v.x = doubles(n);
            v.b = doubles(n);
        }
        if (velm::is_large(n)) v.work = doubles(n);
        const csr_view R_transposed = unsymmetric ? v.Rt.view() : v.P.view();
        const csr_view P_transposed = unsymmetric ? v.Pt.view() : v.R.view();
        forward_.push_back(
            {matrices[l], v.dinv.data(), R_transposed, v.P.view(), v.R.view(), v.work.data()});
        if (transposed)
            backward_.push_back({v.At.view(), v.dinv.data(), v.P.view(), R_transposed, P_transposed,
                                 v.work.data()});
    }
}

void saamg_preconditioner::coarse_solve(const stage &s, bool transposed, const double *b,
                                        double *x) const
{
    if (direct_) {
        if (transposed)
            coarsest_.solve_transpose(b, x);
        else
            coarsest_.solve(b, x);
        return;
    }
    // Symmetric sweeps from zero: the same linear operator every time.
    fill(s.A.n, 0.0, x);
    for (int k = 0; k < coarse_sweeps; ++k) {
        sweep<true>(s, b, x, k == 0);
        sweep<false>(s, b, x, false);
    }
}

void saamg_preconditioner::cycle(const std::vector<stage> &stages, bool transposed, std::size_t l,
                                 const double *b, double *x) const
{
    const stage &s = stages[l];
    if (l + 1 == stages.size()) {
        coarse_solve(s, transposed, b, x);
        return;
    }
    const level &c = levels_[l + 1];
    double *cb = c.b.data();
    double *cx = c.x.data();
    fill(s.A.n, 0.0, x);
    sweep<true>(s, b, x, true);
    restrict_residual(s, b, x, static_cast<int>(c.b.size()), cb);
    cycle(stages, transposed, l + 1, cb, cx);
    add_product(s.prolongation, cx, x);
    sweep<false>(s, b, x, false);
}

} // namespace

std::unique_ptr<preconditioner> make_saamg(const system_matrix &A, double theta, bool unsymmetric,
                                           bool transposed)
{
    return std::make_unique<saamg_preconditioner>(A.rows(), theta, unsymmetric, transposed);
}

} // namespace lis
