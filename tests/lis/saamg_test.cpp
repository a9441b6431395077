// The smoothed-aggregation multigrid preconditioner: solves that agree with
// a direct solution in fewer iterations than the unpreconditioned solver,
// iteration counts that do not grow with the grid, and the matrices it
// refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lis_handles.h"
#include "test_systems.h"

namespace {

// Every entry lies between -0.5 and 1.5, and b[0] = sin(0) + 0.5 = 0.5. The values depend on n
// alone, so two solves that are compared with each other get the same right-hand side.
std::vector<double> wave_rhs(int n)
{
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::sin(0.37 * i) + 0.5;
    return b;
}

// The two words build a matrix on a 24 by 24 grid in memory and need no folder; any other name is
// read as a file. The tests take an order of 0 as a sign that the folder is absent and skip.
crs_matrix test_matrix(const std::string &name)
{
    if (name == "poisson") return poisson_2d(24);
    if (name == "convection") return convection_diffusion_2d(24, 2.0, true);
    return read_matrix(name);
}

struct amg_case {
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *label;
    const char *matrix;
    const char *solver; // option words without the preconditioner
    // A relative residual of 1e-10 can grow by up to the condition number in the error: 494_bus,
    // with a condition near 4e5, may reach 4e-5, hence its bound of 1e-4.
    double error_bound; // what the condition number allows at tol 1e-10
};

class SaamgConverges : public testing::TestWithParam<amg_case> {};

TEST_P(SaamgConverges, FasterThanUnpreconditionedToTheDirectSolution)
{
    const amg_case &c = GetParam();
    const crs_matrix original = test_matrix(c.matrix);
    if (original.n == 0) GTEST_SKIP() << "no Matrix Market folder at " << matrix_folder();
    // The solver borrows the arrays of A, so the untouched original is what the residual, the
    // direct solution and the final comparison use. Checking against A itself would hide a solve
    // that changed it.
    crs_matrix A = original;
    const std::vector<double> b = wave_rhs(A.n);
    const std::string solver = std::string(c.solver) + " -tol 1e-10 -maxiter 5000";
    const solve_result r = solve(A, b, solver + " -p saamg");
    ASSERT_EQ(r.code, LIS_SUCCESS);
    EXPECT_LE(relative_residual(original, r.x, b), 1e-10);
    EXPECT_LE(relative_error(r.x, direct_solve(original, b)), c.error_bound);
    // The same solver words without -p give the count to beat. Both runs must succeed first,
    // because the iteration count of a failed solve says nothing about speed.
    const solve_result plain = solve(A, b, solver);
    ASSERT_EQ(plain.code, LIS_SUCCESS);
    EXPECT_LT(r.status[LIS_STATUS_ITER - 1], plain.status[LIS_STATUS_ITER - 1]);
    // Placed after both solves and compared exactly, so a scaling that was undone with rounding
    // errors would fail here too.
    EXPECT_EQ(A.val, original.val) << "borrowed values written";
    EXPECT_EQ(A.col, original.col);
    EXPECT_EQ(A.ptr, original.ptr);
}

INSTANTIATE_TEST_SUITE_P(
    Saamg, SaamgConverges,
    testing::Values(amg_case{"cg_poisson", "poisson", "-i cg", 1e-8},
                    amg_case{"cg_lfat5", "LFAT5.mtx", "-i cg", 1e-6},
                    amg_case{"cg_494_bus", "494_bus.mtx", "-i cg", 1e-4},
                    amg_case{"cg_494_bus_theta", "494_bus.mtx", "-i cg -saamg_theta 0.2", 1e-4},
                    amg_case{"bicgstab_convection", "convection", "-i bicgstab", 1e-8},
                    amg_case{"gmres_convection", "convection", "-i gmres -restart 20", 1e-8},
                    amg_case{"bicg_convection", "convection", "-i bicg", 1e-8},
                    amg_case{"bicgstab_cage5", "cage5.mtx", "-i bicgstab", 1e-8},
                    amg_case{"gmres_cage5", "cage5.mtx", "-i gmres", 1e-8},
                    amg_case{"bicg_cage5", "cage5.mtx", "-i bicg", 1e-8},
                    amg_case{"bicgstab_lfat5b", "lfat5b.mtx", "-i bicgstab", 1e-6},
                    amg_case{"gmres_lfat5b", "lfat5b.mtx", "-i gmres", 1e-6}),
    [](const auto &info) { return std::string(info.param.label); });

// CG iterations on the 2-D Poisson matrix stay nearly constant as the grid
// is refined, where a one-level preconditioner's double.
TEST(Saamg, IterationsIndependentOfTheGrid)
{
    std::vector<double> iterations;
    // 250 gives 62500 rows and 500 gives 250000: twice the grid lines, four times the unknowns.
    for (int m : {250, 500}) {
        crs_matrix A = poisson_2d(m);
        const std::vector<double> b(A.n, 1.0);
        const solve_result r = solve(A, b, "-i cg -p saamg -tol 1e-8");
        ASSERT_EQ(r.code, LIS_SUCCESS) << m;
        EXPECT_LE(relative_residual(A, r.x, b), 1e-8) << m;
        iterations.push_back(r.status[LIS_STATUS_ITER - 1]);
    }
    // 20 iterations on the coarser grid would allow 30 on the finer one, while doubling to 40
    // would fail. The fatal assertion in the loop makes sure both entries exist here.
    EXPECT_LE(iterations[1], 1.5 * iterations[0]);
    EXPECT_LE(iterations[0], 40.0);
}

// A threshold above every connection leaves one level: solved directly
// when small, smoothed by symmetric sweeps otherwise.
TEST(Saamg, WithoutStrongConnectionsOneLevel)
{
    // 400 rows fall under the direct solve, an exact preconditioner with which CG ends in one
    // step. 1600 rows are only smoothed and get up to 40 iterations.
    struct {
        int m;
        double most_iterations;
    } cases[] = {{20, 1.0}, {40, 40.0}};
    for (const auto &c : cases) {
        crs_matrix A = poisson_2d(c.m);
        const std::vector<double> b = wave_rhs(A.n);
        const solve_result r = solve(A, b, "-i cg -p saamg -saamg_theta 10 -tol 1e-10");
        ASSERT_EQ(r.code, LIS_SUCCESS) << c.m;
        EXPECT_LE(relative_residual(A, r.x, b), 1e-10) << c.m;
        EXPECT_LE(r.status[LIS_STATUS_ITER - 1], c.most_iterations) << c.m;
    }
}

TEST(Saamg, DenseMatrixLikeItsCompressedRowForm)
{
    crs_matrix A = poisson_2d(12);
    std::vector<double> dense(static_cast<std::size_t>(A.n) * A.n, 0.0);
    // Column-major order: entry (i, j) sits at i + j * n, so with 144 rows entry (0, 1) is element
    // 144. Adding instead of assigning keeps the sum if a row lists a column twice.
    for (int i = 0; i < A.n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) dense[i + A.col[k] * A.n] += A.val[k];
    matrix_handle M(A.n, dense);
    const std::vector<double> b = wave_rhs(A.n);
    const solve_result from_dense = solve(M.A, b, solver_settings("-i cg -p saamg -tol 1e-10"));
    const solve_result from_rows = solve(A, b, "-i cg -p saamg -tol 1e-10");
    ASSERT_EQ(from_dense.code, LIS_SUCCESS);
    // Equal counts are expected because both forms describe the same matrix; the solutions
    // themselves may differ by rounding.
    EXPECT_EQ(from_dense.status[LIS_STATUS_ITER - 1], from_rows.status[LIS_STATUS_ITER - 1]);
    EXPECT_LE(relative_error(from_dense.x, from_rows.x), 1e-8);
}

struct refusal_case {
    const char *label;
    const char *matrix;
    const char *options;
};

class SaamgRefuses : public testing::TestWithParam<refusal_case> {};

// Smoothing divides by the diagonal: a zero there is a breakdown before
// any iteration, with a line that says why.
TEST_P(SaamgRefuses, ZeroDiagonalWithTheBreakdownStatusAndALine)
{
    const refusal_case &c = GetParam();
    crs_matrix A = test_matrix(c.matrix);
    // The skip leaves the function, so it has to come before the capture of stderr starts;
    // otherwise the capture would stay open for the next test.
    if (A.n == 0) GTEST_SKIP() << "no Matrix Market folder at " << matrix_folder();
    testing::internal::CaptureStderr();
    const solve_result r = solve(A, wave_rhs(A.n), c.options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.code, LIS_BREAKDOWN);
    EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 0.0);
    EXPECT_NE(err.find("SA-AMG"), std::string::npos) << err;
    EXPECT_NE(err.find("zero diagonal"), std::string::npos) << err;
    for (double v : r.x) EXPECT_EQ(v, 0.0) << "x is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Saamg, SaamgRefuses,
    testing::Values(refusal_case{"west0067_bicgstab", "west0067.mtx", "-i bicgstab -p saamg"},
                    refusal_case{"west0067_gmres", "west0067.mtx", "-i gmres -p saamg"}),
    [](const auto &info) { return std::string(info.param.label); });

// NaN needs its own case: it compares false with everything, so a plain test for a negative
// threshold would let it through.
TEST(Saamg, IllegalThresholdIsIllegalOptions)
{
    crs_matrix A = poisson_2d(10);
    for (const char *options : {"-i cg -p saamg -saamg_theta -0.1", "-i cg -p saamg -drop nan",
                                "-i cg -p saamg -drop inf"}) {
        const solve_result r = solve(A, wave_rhs(A.n), options);
        EXPECT_EQ(r.code, LIS_ILL_OPTION) << options;
    }
}

// Counts what the multigrid set-up asks for and refuses it past a limit.
int64_t saamg_limit = 0;
// A running total for one solve, never reduced when memory is released. It must be set to 0 before
// each solve.
int64_t saamg_asked = 0;
// Returns nonzero to grant a request; requests with another tag are granted uncounted. With
// requests of 100 and 50 bytes and a limit of 149, the first passes and the second brings the
// total to 150 and is refused.
int saamg_only(int64_t bytes, const char *what)
{
    if (std::strcmp(what, "lis saamg") != 0) return 1;
    saamg_asked += bytes;
    return saamg_asked <= saamg_limit;
}

TEST(Saamg, SetUpGoesThroughTheMemoryCheck)
{
    crs_matrix A = poisson_2d(40);
    const std::vector<double> b = wave_rhs(A.n);
    // The first solve runs without an effective limit, only to measure the total that the refusals
    // below are derived from.
    saamg_limit = INT64_MAX;
    saamg_asked = 0;
    lis_set_memory_check(saamg_only);
    const solve_result r = solve(A, b, "-i cg -p saamg");
    const int64_t needed = saamg_asked;
    EXPECT_EQ(r.code, LIS_SUCCESS);
    // The levels hold at least the prolongator and the coarse matrices.
    EXPECT_GT(needed, int64_t{A.n} * 12);
    // 0 refuses the first request, half the total one in the middle of the set-up, and one byte
    // less than the total the last. This relies on equal solves asking for equal amounts.
    for (const int64_t limit : {int64_t{0}, needed / 2, needed - 1}) {
        saamg_limit = limit;
        saamg_asked = 0;
        const solve_result refused = solve(A, b, "-i cg -p saamg");
        EXPECT_EQ(refused.code, LIS_OUT_OF_MEMORY) << limit;
    }
    // The check is global to the library; left installed, it would go on refusing set-ups in later
    // tests.
    lis_set_memory_check(nullptr);
}

} // namespace
