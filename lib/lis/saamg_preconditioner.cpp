// Smoothed-aggregation algebraic multigrid, one V-cycle per application:
// Gauss-Seidel before the coarse correction, the reverse sweep after it, a
// direct solve on the coarsest level.  The symmetric variant restricts with
// P^T, which keeps the cycle symmetric for CG; the unsymmetric one builds
// its restriction from A^T (strength from A and A^T alike).
#include <cmath>
#include <cstdio>
#include <new>

#include "memory_check.h"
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
// runs on A^T with P^T as restriction and R^T as prolongation.
struct stage {
    csr_view A;
    const double *dinv;
    csr_view Q;
    csr_view prolongation;
};

void sweep_forward(const stage &s, const double *b, double *x)
{
    const csr_view &A = s.A;
    for (int i = 0; i < A.n; ++i) {
        double r = b[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) r -= A.val[k] * x[A.col[k]];
        x[i] += r * s.dinv[i];
    }
}

void sweep_backward(const stage &s, const double *b, double *x)
{
    const csr_view &A = s.A;
    for (int i = A.n - 1; i >= 0; --i) {
        double r = b[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) r -= A.val[k] * x[A.col[k]];
        x[i] += r * s.dinv[i];
    }
}

// cb := Q^T (b - A x), row by row of A and Q.
void restrict_residual(const stage &s, const double *b, const double *x, int nc, double *cb)
{
    const csr_view &A = s.A;
    const csr_view &Q = s.Q;
    fill(nc, 0.0, cb);
    for (int i = 0; i < A.n; ++i) {
        double r = b[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) r -= A.val[k] * x[A.col[k]];
        for (int k = Q.ptr[i]; k < Q.ptr[i + 1]; ++k) cb[Q.col[k]] += Q.val[k] * r;
    }
}

void add_product(const csr_view &P, const double *e, double *x)
{
    for (int i = 0; i < P.n; ++i) {
        double v = 0.0;
        for (int k = P.ptr[i]; k < P.ptr[i + 1]; ++k) v += P.val[k] * e[P.col[k]];
        x[i] += v;
    }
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
        sparse A; // coarse levels only: the finest is the caller's matrix
        sparse At, P, R, Rt; // R only while the next level is built; Rt = R^T when R != P^T
        std::vector<double> dinv;
        mutable std::vector<double> x, b; // the cycle's work vectors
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
        f.R = sparse{}; // the cycle restricts by the rows of P or R^T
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
        const csr_view R_transposed = unsymmetric ? v.Rt.view() : v.P.view();
        forward_.push_back({matrices[l], v.dinv.data(), R_transposed, v.P.view()});
        if (transposed) backward_.push_back({v.At.view(), v.dinv.data(), v.P.view(), R_transposed});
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
        sweep_forward(s, b, x);
        sweep_backward(s, b, x);
    }
}

void saamg_preconditioner::cycle(const std::vector<stage> &stages, bool transposed,
                                 std::size_t l, const double *b, double *x) const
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
    sweep_forward(s, b, x);
    restrict_residual(s, b, x, static_cast<int>(c.b.size()), cb);
    cycle(stages, transposed, l + 1, cb, cx);
    add_product(s.prolongation, cx, x);
    sweep_backward(s, b, x);
}

} // namespace

std::unique_ptr<preconditioner> make_saamg(const system_matrix &A, double theta, bool unsymmetric,
                                           bool transposed)
{
    return std::make_unique<saamg_preconditioner>(A.rows(), theta, unsymmetric, transposed);
}

} // namespace lis
