// lis_solve: checks the options, scales the system, sets up the
// preconditioner, runs the solver and fills the status array.
#include <chrono>
#include <climits>
#include <memory>
#include <new>
#include <stdexcept>

#include "history.h"
#include "lis.h"
#include "lis_objects.h"
#include "memory_check.h"
#include "preconditioners.h"
#include "scaling.h"
#include "solve_context.h"
#include "workspace.h"

namespace lis {

// The null for an unknown code doubles as the validity test in legal(), so run() can call the
// result without checking it.
solver_fn solver_for(int code)
{
    switch (code) {
    case LIS_SOLVER_CG: return solve_cg;
    case LIS_SOLVER_BICG: return solve_bicg;
    case LIS_SOLVER_CGS: return solve_cgs;
    case LIS_SOLVER_BICGSTAB: return solve_bicgstab;
    case LIS_SOLVER_BICGSTABL: return solve_bicgstabl;
    case LIS_SOLVER_GPBICG: return solve_gpbicg;
    case LIS_SOLVER_QMR: return solve_tfqmr;
    case LIS_SOLVER_ORTHOMIN: return solve_orthomin;
    case LIS_SOLVER_GMRES: return solve_gmres;
    case LIS_SOLVER_JACOBI: return solve_jacobi;
    case LIS_SOLVER_GS: return solve_gauss_seidel;
    case LIS_SOLVER_SOR: return solve_sor;
    default: return nullptr;
    }
}

namespace {

// The LIS_OPTIONS_* and LIS_PARAMS_* positions count from 1, hence the shift here and in param().
int option(const int *options, int position)
{
    return options[position - 1];
}
double param(const double *params, int position)
{
    return params[position - 1];
}

bool in_range(int v, int low, int high)
{
    return v >= low && v <= high;
}

// Counts stay below INT_MAX so that the limit plus one, and a basis or
// degree plus one, are still ints.
bool legal(const int *options, const double *params)
{
    // A NaN tolerance fails tol >= 0.0 and an infinite one fails isfinite; zero is accepted.
    const double tol = param(params, LIS_PARAMS_RESID);
    constexpr int most = INT_MAX - 1;
    return solver_for(option(options, LIS_OPTIONS_SOLVER)) &&
           in_range(option(options, LIS_OPTIONS_PRECON), LIS_PRECON_TYPE_NONE,
                    LIS_PRECON_TYPE_RIC2S) &&
           in_range(option(options, LIS_OPTIONS_MAXITER), 0, most) &&
           in_range(option(options, LIS_OPTIONS_OUTPUT), LIS_PRINT_NONE, LIS_PRINT_ALL) &&
           in_range(option(options, LIS_OPTIONS_RESTART), 1, most) &&
           in_range(option(options, LIS_OPTIONS_ELL), 1, most) &&
           in_range(option(options, LIS_OPTIONS_M), 1, most) &&
           in_range(option(options, LIS_OPTIONS_SCALE), LIS_SCALE_NONE, LIS_SCALE_SYMM_DIAG) &&
           in_range(option(options, LIS_OPTIONS_FILL), 0, most) && tol >= 0.0 &&
           std::isfinite(tol) && preconditioner_options_legal(options, params);
}

// The null tests come first because the later ones dereference the handles. b and x must be
// distinct objects, since the solve writes x while it still reads b.
bool legal_arguments(lis_matrix A, lis_vector b, lis_vector x)
{
    return A && b && x && b != x && A->storage != 0 && b->n == A->n && x->n == A->n;
}

std::unique_ptr<preconditioner> make_preconditioner(const system_matrix &A, const int *options,
                                                    const double *params)
{
    // The stationary solvers take no preconditioner, so none is built for
    // them (nor refused).
    if (stationary(option(options, LIS_OPTIONS_SOLVER))) return make_identity(A.n());
    // legal() has already bounded the code, so the default branch serves LIS_PRECON_TYPE_NONE.
    switch (option(options, LIS_OPTIONS_PRECON)) {
    case LIS_PRECON_TYPE_JACOBI: return make_jacobi(A);
    case LIS_PRECON_TYPE_ILU: return make_ilu(A, option(options, LIS_OPTIONS_FILL));
    case LIS_PRECON_TYPE_SSOR: return make_ssor(A, param(params, LIS_PARAMS_SSOR_W));
    case LIS_PRECON_TYPE_SAAMG: {
        // The two flags depend on the solver: CG passes false, false; BiCG passes true, true; the
        // others pass true, false.
        const int solver = option(options, LIS_OPTIONS_SOLVER);
        return make_saamg(A, param(params, LIS_PARAMS_DROP), solver != LIS_SOLVER_CG,
                          solver == LIS_SOLVER_BICG);
    }
    case LIS_PRECON_TYPE_HYBRID: return make_hybrid(A, options, params);
    case LIS_PRECON_TYPE_IS:
        return make_is(A, param(params, LIS_PARAMS_ALPHA), option(options, LIS_OPTIONS_M));
    case LIS_PRECON_TYPE_SAI: return make_sai(A, option(options, LIS_OPTIONS_ISLEVEL));
    case LIS_PRECON_TYPE_RIC2S:
        return make_ric2s(A, param(params, LIS_PARAMS_TAU), param(params, LIS_PARAMS_SIGMA),
                          param(params, LIS_PARAMS_GAMMA));
    default: return make_identity(A.n());
    }
}

// Starts counting on construction, so where an instance is declared decides what it measures. The
// steady clock is not disturbed by changes to the system time.
class stopwatch {
public:
    double seconds() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Filled in by run() as each phase ends; a phase that is not reached, or that throws, leaves its
// zero to be reported.
struct timings {
    double precon = 0.0;
    double iterations = 0.0;
};

// x = 0 solves A x = 0 unless A holds an infinity or a NaN, which makes
// A*0 one.
outcome zero_solution(const lis_matrix_struct &A, const double *b, double *x)
{
    const int n = A.n;
    // x must be zeroed before the residual is formed, because the caller's initial guess is still
    // in it.
    fill(n, 0.0, x);
    admit(n, sizeof(double), "lis residual");
    std::vector<double> r(static_cast<std::size_t>(n));
    const double *values = A.storage == LIS_MATRIX_DNS ? A.dense : A.values;
    const system_matrix M = A.storage == LIS_MATRIX_DNS
                                ? system_matrix::dense(n, values)
                                : system_matrix::crs({n, A.row_ptr, A.col_idx, values});
    const double rnorm = residual(M, b, x, r.data());
    // With b = 0 and x = 0 a finite matrix gives a residual of 0, while an infinite element gives
    // inf * 0 = NaN and so a breakdown.
    return std::isfinite(rnorm) ? outcome{LIS_SUCCESS, 0, 0.0} : outcome{LIS_BREAKDOWN, 0, rnorm};
}

// Runs the solver and accepts its success only when the true residual
// meets the tolerance: a recurrence that drifted from the true residual
// (rounding, a singular or non-finite matrix) goes on from the current
// iterate with the iterations left.
outcome solve_confirmed(solver_fn solver, const solve_context &c, const double *b, double *x)
{
    std::vector<double> r(static_cast<std::size_t>(c.A.n()));
    // No iteration count is negative, so a first success at iteration 0 is not mistaken for a
    // stall.
    int resumed_at = -1;
    for (;;) {
        // Each pass starts from the x the previous one left. With a limit of 100 and a success at
        // iteration 40 that fails confirmation, the next pass sees maxiter() = 60 and its
        // iteration 5 is recorded as 45.
        const outcome o = solver(c, b, x);
        if (o.code != LIS_SUCCESS) return o;
        if (auto done = c.mon.confirm(o, residual(c.A, b, x, r.data()))) return *done;
        // Tested before resuming, so a solver is not restarted with no iterations left; the
        // outcome then reports maxiter + 1.
        if (c.mon.exhausted(o.iter)) return c.mon.limit();
        // Solvers report success without iterating only on the true residual,
        // so this guards against a verdict that would repeat for ever.
        if (o.iter == resumed_at) return c.mon.stalled(o.iter);
        // Holds the count for the whole solve, as o.iter does, so equality means that the resumed
        // pass added no iteration.
        resumed_at = o.iter;
        c.mon.resume_after(o.iter);
    }
}

// The solve itself, once the arguments and options are known to be legal.
outcome run(const lis_matrix_struct &A, const double *b, double *x, const double *params,
            const int *options, timings &t)
{
    const int n = A.n;
    const double bnorm = nrm2(n, b);
    // Handled before the monitor exists, since relative residuals divide by the norm of the
    // right-hand side.
    if (bnorm == 0.0) return zero_solution(A, b, x);
    // Asks for the memory of the solve up front, before scaling and the preconditioner start to
    // allocate.
    admit(solve_workspace(A, options), "lis solve");
    const stopwatch setup;
    const scaled_system system(A, b, option(options, LIS_OPTIONS_SCALE));
    // Built from the scaled matrix, the one the solver multiplies by; system must therefore be
    // constructed first and stay alive as long as M and the context.
    const auto M = make_preconditioner(system.matrix(), options, params);
    t.precon = setup.seconds();

    const stopwatch iterating;
    std::vector<double> scaled_x;
    double *unknowns = x;
    if (system.scales_unknowns()) {
        scaled_x.resize(static_cast<std::size_t>(n));
        // The initial guess has to be converted too. With a diagonal element of 4 the factor is
        // 0.5, so x = 3 becomes y = 6, and from_scaled() later turns 6 back into 3.
        system.to_scaled(x, scaled_x.data());
        unknowns = scaled_x.data();
    }
    // Uses the norm of the scaled right-hand side, so the tolerance and the reported residual
    // refer to the scaled system, not to bnorm above.
    monitor mon(nrm2(n, system.rhs()), param(params, LIS_PARAMS_RESID),
                option(options, LIS_OPTIONS_MAXITER), option(options, LIS_OPTIONS_OUTPUT));
    const solve_context context{system.matrix(),
                                *M,
                                mon,
                                option(options, LIS_OPTIONS_RESTART),
                                option(options, LIS_OPTIONS_ELL),
                                option(options, LIS_OPTIONS_M),
                                param(params, LIS_PARAMS_W)};
    const outcome result = solve_confirmed(solver_for(option(options, LIS_OPTIONS_SOLVER)), context,
                                           system.rhs(), unknowns);
    // Done whatever the outcome, so x also receives the last iterate after a breakdown or when the
    // limit is reached. An exception before this point leaves the caller's x untouched under
    // symmetric scaling.
    if (system.scales_unknowns()) system.from_scaled(unknowns, x);
    t.iterations = iterating.seconds();
    return result;
}

} // namespace

} // namespace lis

extern "C" int lis_solve(lis_matrix A, lis_vector b, lis_vector x, const double *params,
                         const int *options, double *status)
{
    const lis::stopwatch total;
    lis::timings t;
    // This is the answer for rejected arguments, as nothing below replaces it unless the checks
    // pass.
    lis::outcome result{LIS_ILL_OPTION, 0, 0.0};
    lis::clear_history();
    // Evaluated left to right: the pointers are known to be non-null before legal() reads through
    // them.
    if (params && options && lis::legal_arguments(A, b, x) && lis::legal(options, params)) {
        try {
            result = lis::run(*A, b->values, x->values, params, options, t);
        } catch (const lis::setup_breakdown &) {
            // No iteration has run when a setup breaks down, so the relative residual is given as
            // 1, the same value a fresh monitor holds.
            result = {LIS_BREAKDOWN, 0, 1.0};
        } catch (const std::bad_alloc &) {
            result = {LIS_OUT_OF_MEMORY, 0, 0.0};
        } catch (const std::length_error &) {
            result = {LIS_OUT_OF_MEMORY, 0, 0.0};
        }
    }
    // The status array is optional, but the return code is delivered either way. Its entries are
    // doubles at positions counted from 1, and the total time also covers the checks and the
    // setup.
    if (status) {
        status[LIS_STATUS_RET - 1] = result.code;
        status[LIS_STATUS_ITER - 1] = result.iter;
        status[LIS_STATUS_RESID - 1] = result.resid;
        status[LIS_STATUS_TIMES - 1] = total.seconds();
        status[LIS_STATUS_PTIMES - 1] = t.precon;
        status[LIS_STATUS_ITIMES - 1] = t.iterations;
    }
    return result.code;
}
