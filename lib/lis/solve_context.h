// What every solver works with: the system matrix, the preconditioner, the
// monitor that decides convergence and keeps the history, and the solver
// options.
#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "kernels.h"
#include "lis.h"

namespace lis {

// The matrix a solve iterates on: the caller's arrays or a scaled copy.
class system_matrix {
public:
    static system_matrix crs(const csr_view &A) { return system_matrix(A.n, A, nullptr); }
    static system_matrix dense(int n, const double *a) { return system_matrix(n, {}, a); }

    int n() const { return n_; }
    bool is_dense() const { return dense_ != nullptr; }
    void apply(const double *x, double *y) const;           // y := A*x
    void apply_transpose(const double *x, double *y) const; // y := A^T*x
    // The matrix by rows; a dense matrix is converted once, keeping its
    // nonzero elements.
    const csr_view &rows() const;
    // The diagonal, repeated entries summed.
    std::vector<double> diagonal() const;

private:
    system_matrix(int n, const csr_view &A, const double *dense) : n_(n), crs_(A), dense_(dense) {}

    int n_;
    csr_view crs_;
    const double *dense_;
    mutable std::vector<int> row_ptr_, col_idx_; // rows() of a dense matrix
    mutable std::vector<double> row_val_;
    mutable csr_view rows_;
};

// z := M^{-1} r and z := M^{-T} r; z never aliases r.
class preconditioner {
public:
    virtual ~preconditioner() = default;
    virtual void apply(const double *r, double *z) const = 0;
    virtual void apply_transpose(const double *r, double *z) const = 0;
    // M = I: solvers may then use r in place of z.
    virtual bool is_identity() const { return false; }
};

// How a solver ended: return code, iteration, relative residual.
struct outcome {
    int code;
    int iter;
    double resid;
};

// True when d cannot be divided by: zero, infinite or not a number.
inline bool breaks_down(double d)
{
    return !(std::isfinite(d) && d != 0.0);
}

// Convergence test (||r|| <= tol*||b||), residual history and iteration
// lines.  A solve that ends in iteration k reports k; one that used up its
// iterations reports maxiter + 1; the history holds one residual for each
// completed iteration.
//
// A solver counts its iterations from 1.  After resume_after(k) the solver
// runs again from its current iterate and its iteration j is iteration
// k + j of the solve: the monitor adds k to what it records and reports,
// and maxiter() is what remains of the limit.
class monitor {
public:
    monitor(double bnorm, double tol, int maxiter, int output);

    int maxiter() const { return maxiter_ - offset_; }
    // The residual of the initial guess: converged already?
    std::optional<outcome> start(double rnorm);
    // The residual after iteration k: converged, or a breakdown when it is
    // not a number; nothing while the solve goes on.
    std::optional<outcome> step(int k, double rnorm);
    // Records a residual estimate for iteration k; the solver decides on
    // convergence with the true residual.
    void record_estimate(int k, double estimate) { record(k + offset_, estimate / bnorm_); }
    bool below_tolerance(double rnorm) const { return rnorm <= threshold_; }
    outcome converged(int k, double rnorm) { return success(k + offset_, rnorm); }
    // The true residual after a solver reported success in outcome o (its
    // iteration counted in the whole solve): confirmed, a breakdown when it is
    // not a number, or nothing when it misses the tolerance.
    std::optional<outcome> confirm(const outcome &o, double rnorm);
    outcome breakdown(int k) const { return {LIS_BREAKDOWN, k + offset_, last_}; }
    outcome limit() const { return {LIS_MAXITER, maxiter_ + 1, last_}; }
    // Whether iteration k (counted in the whole solve) used up the limit.
    bool exhausted(int k) const { return k >= maxiter_; }
    outcome stalled(int k) const { return {LIS_BREAKDOWN, k, last_}; }
    void resume_after(int k) { offset_ = k; }

private:
    void record(int k, double resid);
    outcome success(int k, double rnorm);

    double bnorm_;
    double threshold_;
    int maxiter_;
    bool keep_;
    bool print_;
    double last_ = 1.0;
    int offset_ = 0;
};

struct solve_context {
    const system_matrix &A;
    const preconditioner &M;
    monitor &mon;
    int restart;  // GMRES(m)
    int ell;      // BiCGSTAB(l)
    int m;        // Orthomin(m)
    double omega; // SOR
};

// r := b - A*x; returns ||r||.
double residual(const system_matrix &A, const double *b, const double *x, double *r);

outcome solve_cg(const solve_context &c, const double *b, double *x);
outcome solve_bicg(const solve_context &c, const double *b, double *x);
outcome solve_cgs(const solve_context &c, const double *b, double *x);
outcome solve_bicgstab(const solve_context &c, const double *b, double *x);
outcome solve_bicgstabl(const solve_context &c, const double *b, double *x);
outcome solve_gpbicg(const solve_context &c, const double *b, double *x);
outcome solve_tfqmr(const solve_context &c, const double *b, double *x);
outcome solve_orthomin(const solve_context &c, const double *b, double *x);
outcome solve_gmres(const solve_context &c, const double *b, double *x);
outcome solve_jacobi(const solve_context &c, const double *b, double *x);
outcome solve_gauss_seidel(const solve_context &c, const double *b, double *x);
outcome solve_sor(const solve_context &c, const double *b, double *x);

using solver_fn = outcome (*)(const solve_context &, const double *, double *);
// The solver of a solver option value, or null for an unknown one.
solver_fn solver_for(int code);
// Jacobi, Gauss-Seidel and SOR, which take no preconditioner.
inline bool stationary(int solver)
{
    return solver == LIS_SOLVER_JACOBI || solver == LIS_SOLVER_GS || solver == LIS_SOLVER_SOR;
}

} // namespace lis
