// Every solver with every preconditioner on a 2-D Poisson matrix and on
// 494_bus, checked against a direct solution; then the ways a solve fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lis_handles.h"
#include "test_systems.h"

namespace {

// One solve: a matrix by name and the option words, to which the test adds the tolerance and the
// output level.
struct convergence_case {
    const char *label;
    const char *matrix; // "poisson" or a file of the matrix folder
    const char *options;
    // GoogleTest finds this friend through argument-dependent lookup and prints the label in
    // failure messages instead of the raw bytes of the struct.
    friend void PrintTo(const convergence_case &c, std::ostream *os) { *os << c.label; }
};

class Converges : public testing::TestWithParam<convergence_case> {};

// One solve is checked from several sides: the reported status, the true residual computed from
// the untouched reference matrix, the distance to the direct solution, and the recorded history.
// The last three checks make sure the borrowed arrays come back bit for bit.
TEST_P(Converges, ToTheToleranceAndTheDirectSolution)
{
    const convergence_case &c = GetParam();
    const reference_system *s = reference(c.matrix);
    ASSERT_NE(s, nullptr) << c.matrix << " is empty";
    // The reference system is const while solve wants a matrix it can borrow, so the solve works
    // on a copy and the original stays as the measure.
    crs_matrix A = s->A;
    // The tolerance comes from here, so table rows leave it out. Without -print mem no residuals
    // would be kept and the history checks below would fail.
    const solve_result r = solve(A, s->b, std::string(c.options) + " -tol 1e-10 -print mem");
    ASSERT_EQ(r.code, LIS_SUCCESS);
    EXPECT_EQ(r.status[LIS_STATUS_RET - 1], 0.0);
    EXPECT_LE(r.status[LIS_STATUS_RESID - 1], 1e-10);
    // The residual the recurrences carry drifts a little from the true one,
    // and a scaled solve measures the residual of the scaled system.
    const bool scaled = std::string(c.options).find("-scale") != std::string::npos;
    EXPECT_LE(relative_residual(s->A, r.x, s->b), scaled ? 1e-6 : 1e-8);
    EXPECT_LE(relative_error(r.x, s->x), s->error_bound);
    const int iterations = static_cast<int>(r.status[LIS_STATUS_ITER - 1]);
    EXPECT_GT(iterations, 0);
    ASSERT_EQ(r.history.size(), static_cast<std::size_t>(iterations));
    // Exact equality is meant: the status must report the very number that was recorded, not one
    // computed again.
    EXPECT_EQ(r.history.back(), r.status[LIS_STATUS_RESID - 1]) << "the last residual recorded";
    EXPECT_EQ(A.val, s->A.val) << "borrowed values written";
    EXPECT_EQ(A.col, s->A.col);
    EXPECT_EQ(A.ptr, s->A.ptr);
}

// Labels and option texts outlive the test run.
const char *keep(std::string text)
{
    // The vector holds pointers, not strings: when it grows, only the pointers move. A short
    // string stored by value keeps its characters inside the object, so growth would invalidate
    // the c_str() results handed out earlier.
    static std::vector<std::unique_ptr<std::string>> texts;
    texts.push_back(std::make_unique<std::string>(std::move(text)));
    return texts.back()->c_str();
}

// These words serve twice, as the value of -i and as a part of the test label, so they have to be
// valid in both places.
const char *const krylov_solvers[] = {"cg",     "bicg", "cgs",      "bicgstab", "bicgstabl",
                                      "gpbicg", "qmr",  "orthomin", "gmres"};
const char *const preconditioners[] = {"none", "jacobi", "ilu", "ssor"};

// Builds the table in three parts. Poisson takes the full product of 9 solvers and 4
// preconditioners, 36 cases, plus single cases for other options; 494_bus takes a hand-tuned list;
// cage5 takes the product without CG. Labels glued together at run time go through keep, since the
// struct stores bare pointers; literals need no such care.
std::vector<convergence_case> convergence_cases()
{
    std::vector<convergence_case> cases;
    for (const char *solver : krylov_solvers)
        for (const char *precon : preconditioners)
            cases.push_back({keep(std::string(solver) + "_" + precon + "_poisson"), "poisson",
                             keep(std::string("-i ") + solver + " -p " + precon)});
    // The stationary iterations take no preconditioner.
    cases.push_back({"jacobi_poisson", "poisson", "-i jacobi -maxiter 5000"});
    cases.push_back({"gs_poisson", "poisson", "-i gs -maxiter 5000"});
    // For a symmetric positive definite matrix SOR converges only with omega strictly between 0
    // and 2, so both 1.7 here and 1.95 for 494_bus lie in the upper part of that range.
    cases.push_back({"sor_poisson", "poisson", "-i sor -omega 1.7 -maxiter 5000"});
    cases.push_back({"ilu2_poisson", "poisson", "-i bicgstab -p ilu -fill 2"});
    cases.push_back({"bicgstabl_ell4_poisson", "poisson", "-i bicgstabl -ell 4 -p ilu"});
    // A restart after 5 steps throws the basis away, so this case passes through several cycles
    // unless ILU gets there within the first 5 iterations.
    cases.push_back({"gmres_restart5_poisson", "poisson", "-i gmres -restart 5 -p ilu"});
    cases.push_back({"jacobi_scaling_poisson", "poisson", "-i bicgstab -scale jacobi"});
    // Scaling from both sides keeps a symmetric matrix symmetric, which CG needs.
    cases.push_back({"symm_diag_scaling_poisson", "poisson", "-i cg -scale symm_diag -p ilu"});

    // 494_bus is badly scaled and ill-conditioned (condition near 4e5): the
    // truncated and restarted methods need larger bases or the symmetric
    // scaling, BiCGSTAB with SSOR stagnates without the scaling, and Orthomin
    // with SSOR stagnates either way.  Jacobi and Gauss-Seidel iterations
    // converge too slowly on it to be of use; SOR does with omega 1.95.
    const convergence_case bus[] = {
        {"cg_none_494_bus", "", "-i cg -maxiter 5000"},
        {"cg_jacobi_494_bus", "", "-i cg -p jacobi"},
        {"cg_ilu_494_bus", "", "-i cg -p ilu"},
        {"cg_ssor_494_bus", "", "-i cg -p ssor"},
        {"bicg_none_494_bus", "", "-i bicg -maxiter 5000"},
        {"bicg_jacobi_494_bus", "", "-i bicg -p jacobi"},
        {"bicg_ilu_494_bus", "", "-i bicg -p ilu"},
        {"bicg_ssor_494_bus", "", "-i bicg -p ssor"},
        {"cgs_none_494_bus", "", "-i cgs -scale symm_diag -maxiter 5000"},
        {"cgs_jacobi_494_bus", "", "-i cgs -p jacobi -scale symm_diag"},
        {"cgs_ilu_494_bus", "", "-i cgs -p ilu -scale symm_diag"},
        {"cgs_ssor_494_bus", "", "-i cgs -p ssor -scale symm_diag"},
        {"bicgstab_none_494_bus", "", "-i bicgstab -maxiter 5000"},
        {"bicgstab_jacobi_494_bus", "", "-i bicgstab -p jacobi"},
        {"bicgstab_ilu_494_bus", "", "-i bicgstab -p ilu"},
        {"bicgstab_ssor_494_bus", "", "-i bicgstab -p ssor -scale symm_diag"},
        {"bicgstabl_none_494_bus", "", "-i bicgstabl -maxiter 5000"},
        {"bicgstabl_jacobi_494_bus", "", "-i bicgstabl -p jacobi"},
        {"bicgstabl_ilu_494_bus", "", "-i bicgstabl -p ilu"},
        {"bicgstabl_ssor_494_bus", "", "-i bicgstabl -p ssor"},
        {"gpbicg_none_494_bus", "", "-i gpbicg -maxiter 5000"},
        {"gpbicg_jacobi_494_bus", "", "-i gpbicg -p jacobi -scale symm_diag"},
        {"gpbicg_ilu_494_bus", "", "-i gpbicg -p ilu"},
        {"gpbicg_ssor_494_bus", "", "-i gpbicg -p ssor"},
        {"qmr_none_494_bus", "", "-i qmr -maxiter 5000"},
        {"qmr_jacobi_494_bus", "", "-i qmr -p jacobi -maxiter 5000"},
        {"qmr_ilu_494_bus", "", "-i qmr -p ilu"},
        {"qmr_ssor_494_bus", "", "-i qmr -p ssor"},
        {"orthomin_none_494_bus", "", "-i orthomin -maxiter 5000"},
        {"orthomin_jacobi_494_bus", "", "-i orthomin -m 40 -p jacobi -scale symm_diag"},
        {"orthomin_ilu_494_bus", "", "-i orthomin -m 40 -p ilu -scale symm_diag"},
        {"gmres_none_494_bus", "", "-i gmres -restart 500"},
        {"gmres_jacobi_494_bus", "", "-i gmres -restart 500 -p jacobi"},
        {"gmres_ilu_494_bus", "", "-i gmres -restart 100 -p ilu"},
        {"gmres_ssor_494_bus", "", "-i gmres -restart 100 -p ssor -maxiter 5000"},
        {"sor_494_bus", "", "-i sor -omega 1.95 -maxiter 20000"},
        {"ilu2_494_bus", "", "-i bicgstab -p ilu -fill 2"},
        {"jacobi_scaling_494_bus", "", "-i bicgstab -scale jacobi -p ilu"},
    };
    // The rows are const, so each is copied, and the matrix name is filled in at this one place
    // for the whole list. A row added above needs only its label and options.
    for (convergence_case c : bus) {
        c.matrix = "494_bus.mtx";
        cases.push_back(c);
    }

    // cage5 is not symmetric: BiCG needs the transposed preconditioners.
    for (const char *solver : krylov_solvers) {
        // CG requires a symmetric matrix. The comparison goes through std::string because == on
        // two char pointers would compare addresses, not text.
        if (std::string(solver) == "cg") continue;
        for (const char *precon : {"none", "ilu", "ssor"})
            cases.push_back({keep(std::string(solver) + "_" + precon + "_cage5"), "cage5.mtx",
                             keep(std::string("-i ") + solver + " -p " + precon)});
    }
    cases.push_back({"gs_cage5", "cage5.mtx", "-i gs"});
    return cases;
}

// The label replaces the running index in the test name. GoogleTest rejects duplicate names, so a
// new case must not repeat the solver_preconditioner_matrix pattern of a generated one.
INSTANTIATE_TEST_SUITE_P(Solvers, Converges, testing::ValuesIn(convergence_cases()),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace

namespace {

// [[0 1] [1 0]] with b = e1: p.Ap = 0 in the first CG step and r~.Ap = 0 in
// the first steps of the bi-orthogonal methods.
crs_matrix swap_matrix()
{
    // With a zero start r = p = (1, 0) and A p = (0, 1), so p.Ap = 0 and the CG step length has a
    // zero denominator. The matrix itself is regular, with the solution (0, 1): it is the method
    // that breaks down, not the system.
    crs_matrix A;
    A.n = 2;
    // One entry per row, off the diagonal. The diagonal is absent from the pattern rather than
    // stored as 0, so code that looks for it must treat "not found" like a zero.
    A.ptr = {0, 1, 2};
    A.col = {1, 0};
    A.val = {1.0, 1.0};
    return A;
}

TEST(IterationLimit, ReportsLimitPlusOneAndOneResidualPerIteration)
{
    crs_matrix A = poisson_2d(20);
    const solve_result r = solve(A, cosine_rhs(A.n), "-i cg -maxiter 7 -print mem");
    EXPECT_EQ(r.code, LIS_MAXITER);
    EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_MAXITER);
    // The limit of 7 plus one. A caller can therefore tell a solve that ran out of iterations from
    // one that converged in the last allowed step, which would report 7.
    EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 8.0);
    ASSERT_EQ(r.history.size(), 8u);
    // Entry k - 1 belongs to iteration k, so index 6 holds the seventh and last residual.
    EXPECT_EQ(r.history[6], r.status[LIS_STATUS_RESID - 1]);
    EXPECT_EQ(r.history[7], -1.0) << "only the 7 iterations are recorded";
}

// The limit-plus-one rule holds at 0 as well and gives 1. With no step taken, x is still zero, the
// residual equals b, and the relative residual is exactly 1.
TEST(IterationLimit, ZeroIterationsAllowed)
{
    crs_matrix A = poisson_2d(4);
    const solve_result r = solve(A, cosine_rhs(A.n), "-i cg -maxiter 0");
    EXPECT_EQ(r.code, LIS_MAXITER);
    EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 1.0);
    EXPECT_EQ(r.status[LIS_STATUS_RESID - 1], 1.0);
}

// [[0 0] [0 1]]: singular, A e1 = 0.
crs_matrix singular_matrix()
{
    crs_matrix A;
    A.n = 2;
    // Row 0 is empty because ptr[0] and ptr[1] are both 0. With b = e1 its equation reads 0 = 1,
    // so the system has no solution and success would be false.
    A.ptr = {0, 0, 1};
    A.col = {1};
    A.val = {1.0};
    return A;
}

// A row picks a method and one of two matrices; the right-hand side is e1 for both.
struct breakdown_case {
    const char *label;
    const char *options;
    bool singular = false; // the singular matrix instead of the swap matrix
};

class Breakdown : public testing::TestWithParam<breakdown_case> {};

// A breakdown may come while setting up, as with a zero diagonal, or in the middle of an
// iteration. Both must end in the same status and leave x finite, so a caller never receives NaN
// from a division by a vanished denominator.
TEST_P(Breakdown, IsReportedWithoutDividingByZero)
{
    crs_matrix A = GetParam().singular ? singular_matrix() : swap_matrix();
    const solve_result r = solve(A, {1.0, 0.0}, std::string(GetParam().options) + " -print mem");
    EXPECT_EQ(r.code, LIS_BREAKDOWN);
    EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_BREAKDOWN);
    for (double v : r.x) EXPECT_TRUE(std::isfinite(v));
    const int iterations = static_cast<int>(r.status[LIS_STATUS_ITER - 1]);
    // A breakdown during set-up reports 0 iterations, and the index below would then be -1.
    if (iterations > 0) {
        EXPECT_EQ(r.history[iterations - 1], -1.0) << "the broken iteration is not recorded";
    }
}

// GMRES gets the singular matrix because the swap matrix would not stop it: e1 and A e1 = e2 span
// the whole space, so it finds the solution in two steps. The rows with a zero diagonal cover the
// stationary methods, the preconditioners and the scalings that divide by it.
INSTANTIATE_TEST_SUITE_P(
    Solvers, Breakdown,
    testing::Values(breakdown_case{"cg", "-i cg"}, breakdown_case{"bicg", "-i bicg"},
                    breakdown_case{"cgs", "-i cgs"}, breakdown_case{"bicgstab", "-i bicgstab"},
                    breakdown_case{"bicgstabl", "-i bicgstabl"},
                    breakdown_case{"gpbicg", "-i gpbicg"}, breakdown_case{"qmr", "-i qmr"},
                    breakdown_case{"orthomin", "-i orthomin"},
                    breakdown_case{"gmres_singular", "-i gmres", true},
                    breakdown_case{"cg_singular", "-i cg", true},
                    breakdown_case{"jacobi_zero_diagonal", "-i jacobi"},
                    breakdown_case{"gs_zero_diagonal", "-i gs"},
                    breakdown_case{"sor_zero_diagonal", "-i sor"},
                    breakdown_case{"jacobi_preconditioner_zero_diagonal", "-i cg -p jacobi"},
                    breakdown_case{"ssor_zero_diagonal", "-i bicgstab -p ssor"},
                    breakdown_case{"jacobi_scaling_zero_diagonal", "-i cg -scale jacobi"},
                    breakdown_case{"symmetric_scaling_zero_diagonal", "-i cg -scale symm_diag"}),
    [](const auto &info) { return std::string(info.param.label); });

// The order is 36, so a fill level of 100 never drops an entry. L U then equals A up to rounding,
// the preconditioned matrix is the identity, and one iteration is enough.
TEST(Ilu, FullFillIsTheExactFactorisation)
{
    crs_matrix A = poisson_2d(6);
    const solve_result r = solve(A, cosine_rhs(A.n), "-i bicgstab -p ilu -fill 100 -tol 1e-12");
    EXPECT_EQ(r.code, LIS_SUCCESS);
    EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 1.0);
}

// Elimination starts with the entry (0, 0), which is zero here. The plain test does not clash with
// the parameterised ones, which run under the name Solvers/Breakdown.
TEST(Breakdown, ZeroPivotOfIlu)
{
    crs_matrix A = swap_matrix();
    const solve_result r = solve(A, {1.0, 0.0}, "-i bicgstab -p ilu");
    EXPECT_EQ(r.code, LIS_BREAKDOWN);
}

struct illegal_case {
    const char *label;
    const char *options;
};

class IllegalOptions : public testing::TestWithParam<illegal_case> {};

// Besides the code, the test asks that nothing was done: no iteration is counted and x still holds
// its zeros. Options must therefore be checked before any work on the vectors.
TEST_P(IllegalOptions, GiveTheIllegalOptionsCodeWithoutSolving)
{
    crs_matrix A = poisson_2d(4);
    const solve_result r = solve(A, cosine_rhs(A.n), GetParam().options);
    EXPECT_EQ(r.code, LIS_ILL_OPTION);
    EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_ILL_OPTION);
    EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 0.0);
    for (double v : r.x) EXPECT_EQ(v, 0.0);
}

// The rows cover unknown codes and names, a word without its value, and numbers just outside their
// range. NaN and infinity have rows of their own because NaN slips past a simple "less than"
// check. The hybrid rows show that options of the inner solver are refused up front, like those of
// the outer one.
INSTANTIATE_TEST_SUITE_P(
    Options, IllegalOptions,
    testing::Values(
        illegal_case{"unknown_solver_code", "-i 13"}, illegal_case{"solver_code_zero", "-i 0"},
        illegal_case{"unknown_solver_name", "-i lsqr"},
        illegal_case{"unknown_option_word", "-i cg -frobnicate 3"},
        illegal_case{"missing_value", "-i cg -tol"},
        illegal_case{"negative_maxiter", "-i cg -maxiter -1"},
        illegal_case{"restart_zero", "-i gmres -restart 0"},
        illegal_case{"ell_zero", "-i bicgstabl -ell 0"}, illegal_case{"m_zero", "-i orthomin -m 0"},
        illegal_case{"negative_fill", "-i cg -p ilu -fill -1"},
        illegal_case{"negative_tol", "-i cg -tol -1"},
        illegal_case{"unknown_precon_code", "-i cg -p 9"},
        illegal_case{"hybrid_unknown_inner_solver", "-i gmres -p hybrid -psolver 13"},
        illegal_case{"hybrid_inner_maxiter_zero", "-i gmres -p hybrid -pmaxiter 0"},
        illegal_case{"hybrid_inner_restart_zero", "-i gmres -p hybrid -psolver gmres -prestart 0"},
        illegal_case{"hybrid_inner_ell_zero", "-i gmres -p hybrid -psolver bicgstabl -pell 0"},
        illegal_case{"hybrid_negative_inner_tol", "-i gmres -p hybrid -ptol -1"},
        illegal_case{"hybrid_inner_omega_nan", "-i gmres -p hybrid -pw nan"},
        illegal_case{"is_alpha_infinite", "-i gmres -p is -alpha inf"},
        illegal_case{"sai_level_zero", "-i gmres -p sai -islevel 0"},
        illegal_case{"ric2s_negative_tau", "-i cg -p ric2s -tau -0.1"},
        illegal_case{"ric2s_negative_sigma", "-i cg -p ric2s -sigma -1"},
        illegal_case{"ric2s_gamma_nan", "-i cg -p ric2s -gamma nan"},
        illegal_case{"unknown_scaling", "-i cg -scale 3"},
        illegal_case{"unknown_output_level", "-i cg -print 4"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(IllegalArguments, SizeMismatchGivesIllegalOptions)
{
    crs_matrix A = poisson_2d(4);
    matrix_handle M(A);
    const solver_settings s("-i cg");
    // The order is 16, so these vectors have 17, 17, 15 and 16 entries. In the first call b and x
    // agree with each other but not with the matrix, which a check of b against x alone would
    // miss.
    vector_handle b(A.n + 1), x(A.n + 1), small_x(A.n - 1), good_b(A.n);
    double status[LIS_STATUS_LEN];
    EXPECT_EQ(lis_solve(M.A, b.v, x.v, s.params, s.options, status), LIS_ILL_OPTION);
    EXPECT_EQ(status[LIS_STATUS_RET - 1], LIS_ILL_OPTION);
    EXPECT_EQ(lis_solve(M.A, good_b.v, small_x.v, s.params, s.options, status), LIS_ILL_OPTION);
    // Here both sizes are right and the refusal has another cause: one vector is passed as b and
    // x, and writing the solution would overwrite the right-hand side still in use.
    EXPECT_EQ(lis_solve(M.A, good_b.v, good_b.v, s.params, s.options, status), LIS_ILL_OPTION);
}

// The matrix has an order but was never given entries. Both vectors have the matching length 3, so
// the refusal cannot come from the sizes.
TEST(IllegalArguments, UnassembledMatrixGivesIllegalOptions)
{
    lis_matrix A = nullptr;
    ASSERT_EQ(lis_matrix_create(3, 0, 0, &A), LIS_SUCCESS);
    const solver_settings s("-i cg");
    vector_handle b(std::vector<double>{1, 2, 3}), x(3);
    double status[LIS_STATUS_LEN];
    EXPECT_EQ(lis_solve(A, b.v, x.v, s.params, s.options, status), LIS_ILL_OPTION);
    // This matrix is created directly, without a handle that would release it, so the test has to
    // destroy it.
    lis_matrix_destroy(A);
}

// With b = 0 a residual relative to the norm of b would divide by zero, so this case needs an
// answer of its own.
TEST(Solve, ZeroRightHandSideGivesZeroWithoutIterating)
{
    crs_matrix A = poisson_2d(4);
    matrix_handle M(A);
    const solver_settings s("-i cg");
    // b is made from a length alone and holds zeros. x starts at 5, so the zeros expected
    // afterwards can only come from the solve; a zero start would prove nothing.
    vector_handle b(A.n), x(std::vector<double>(A.n, 5.0));
    double status[LIS_STATUS_LEN];
    EXPECT_EQ(lis_solve(M.A, b.v, x.v, s.params, s.options, status), LIS_SUCCESS);
    EXPECT_EQ(status[LIS_STATUS_ITER - 1], 0.0);
    for (double v : x.values()) EXPECT_EQ(v, 0.0);
}

TEST(Solve, StartsFromTheGivenVector)
{
    crs_matrix A = poisson_2d(10);
    const std::vector<double> b = cosine_rhs(A.n);
    const std::vector<double> exact = direct_solve(A, b);
    matrix_handle M(A);
    const solver_settings s("-i cg -tol 1e-10");
    // x starts at the direct solution, whose residual is at rounding level and so already below
    // 1e-10. A solve that ignored the start and began from zero would have to iterate.
    vector_handle bv(b), x(exact);
    double status[LIS_STATUS_LEN];
    EXPECT_EQ(lis_solve(M.A, bv.v, x.v, s.params, s.options, status), LIS_SUCCESS);
    EXPECT_EQ(status[LIS_STATUS_ITER - 1], 0.0) << "the exact solution needs no iteration";
}

TEST(Solve, TimesAreFilledAndOrdered)
{
    crs_matrix A = poisson_2d(20);
    const solve_result r = solve(A, cosine_rhs(A.n), "-i cg -p ilu -tol 1e-8");
    ASSERT_EQ(r.code, LIS_SUCCESS);
    const double total = r.status[LIS_STATUS_TIMES - 1];
    EXPECT_GE(r.status[LIS_STATUS_PTIMES - 1], 0.0);
    EXPECT_GE(r.status[LIS_STATUS_ITIMES - 1], 0.0);
    // The total may exceed the two parts because a solve also does work outside them. The parts
    // are only required to be non-negative, as a coarse clock can read 0 on so small a system.
    EXPECT_GE(total, r.status[LIS_STATUS_PTIMES - 1] + r.status[LIS_STATUS_ITIMES - 1]);
}

TEST(Solve, DenseMatrixLikeItsCompressedRowForm)
{
    crs_matrix A = poisson_2d(6);
    std::vector<double> dense(static_cast<std::size_t>(A.n) * A.n, 0.0);
    for (int i = 0; i < A.n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
            dense[i + static_cast<std::size_t>(A.col[k]) * A.n] += A.val[k];
    // Taken before the first solve. The loop passes the same array to every solve, so this copy is
    // the only record of the original values.
    const std::vector<double> copy = dense;
    const std::vector<double> b = cosine_rhs(A.n);
    const std::vector<double> exact = direct_solve(A, b);
    for (const char *options :
         {"-i cg -p ilu", "-i bicgstab -p ssor -scale symm_diag", "-i cg -p jacobi -scale jacobi",
          "-i bicgstab -p hybrid", "-i bicgstab -p is", "-i gmres -p sai", "-i cg -p ric2s"}) {
        // A new handle for each option set keeps anything attached to the matrix object from
        // reaching the next solve; only the borrowed array is shared.
        matrix_handle M(A.n, dense);
        const solve_result r = solve(M.A, b, solver_settings(std::string(options) + " -tol 1e-11"));
        ASSERT_EQ(r.code, LIS_SUCCESS) << options;
        EXPECT_LE(relative_error(r.x, exact), 1e-8) << options;
    }
    // One comparison after the loop covers all the solves, including the two that scale, where an
    // in-place scaling would show up here.
    EXPECT_EQ(dense, copy) << "borrowed dense array written";
}

} // namespace

namespace {

// The four rows are the combinations of two independent switches, keeping the history and
// printing. The level word also serves as the test name.
struct output_case {
    const char *level;
    bool keeps_history;
    bool prints;
};

class OutputLevels : public testing::TestWithParam<output_case> {};

TEST_P(OutputLevels, KeepHistoryAndPrintLinesAsTheLevelSays)
{
    crs_matrix A = poisson_2d(8);
    testing::internal::CaptureStdout();
    const solve_result r =
        solve(A, cosine_rhs(A.n), std::string("-i cg -tol 1e-8 -print ") + GetParam().level);
    const std::string out = testing::internal::GetCapturedStdout();
    // Checked only after the captured text has been fetched: a fatal failure leaves the function,
    // and an open capture would swallow the output of later tests.
    ASSERT_EQ(r.code, LIS_SUCCESS);
    const int iterations = static_cast<int>(r.status[LIS_STATUS_ITER - 1]);
    ASSERT_GT(iterations, 1);
    // -1 marks an entry that was not recorded; a real residual is a norm and cannot be negative.
    // Comparing two truth values checks both directions in one line.
    EXPECT_EQ(r.history.back() != -1.0, GetParam().keeps_history);
    if (GetParam().keeps_history) {
        for (int k = 1; k < iterations; ++k) EXPECT_GT(r.history[k], 0.0);
    }
    const auto lines = static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    // Exactly one line per iteration: a solve of 12 iterations must print 12 newlines, so a
    // heading or a closing summary would fail the test.
    EXPECT_EQ(lines, GetParam().prints ? iterations : 0) << out;
}

INSTANTIATE_TEST_SUITE_P(Solve, OutputLevels,
                         testing::Values(output_case{"none", false, false},
                                         output_case{"mem", true, false},
                                         output_case{"out", false, true},
                                         output_case{"all", true, true}),
                         [](const auto &info) { return std::string(info.param.level); });

// The history lives in the library, not in the solver settings, so the order of calls matters:
// fill it, clear it with a solve that keeps none, fill it again, then release it.
TEST(History, BelongsToTheLatestSolveAndIsReleasedByFinalize)
{
    crs_matrix A = poisson_2d(8);
    const std::vector<double> b = cosine_rhs(A.n);
    ASSERT_EQ(solve(A, b, "-i cg -print mem").code, LIS_SUCCESS);
    const solve_result second = solve(A, b, "-i cg -print none");
    EXPECT_EQ(second.history.front(), -1.0) << "a solve without history clears the old one";
    // The history is empty after the previous solve; without filling it again, the check after
    // lis_finalize would pass even if nothing were released.
    ASSERT_EQ(solve(A, b, "-i cg -print mem").code, LIS_SUCCESS);
    lis_finalize();
    vector_handle h(3);
    // The vector is set to -1 first, so the comparison at the end shows that asking for a released
    // history succeeds and leaves no residual of the earlier solve in it.
    lis_vector_set_all(-1.0, h.v);
    EXPECT_EQ(lis_get_residual_history(h.v), LIS_SUCCESS);
    EXPECT_EQ(h.values(), (std::vector<double>{-1, -1, -1}));
}

} // namespace
