// The hybrid, I+S, SAI and RIC2S preconditioners: on the systems where each
// applies, the solve reaches the tolerance and the direct solution in fewer
// iterations than the same solver alone; where one does not apply, the
// solve ends with the breakdown status and a line that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "lis_handles.h"
#include "test_systems.h"

namespace {

struct precon_case {
    const char *label;
    const char *matrix; // a name that reference() knows
    const char *solver; // the solver's words, also run without a preconditioner
    const char *precon; // the preconditioner's words
    friend void PrintTo(const precon_case &c, std::ostream *os) { *os << c.label; }
};

int iterations(const solve_result &r)
{
    return static_cast<int>(r.status[LIS_STATUS_ITER - 1]);
}

class Preconditioned : public testing::TestWithParam<precon_case> {};

TEST_P(Preconditioned, ConvergesInFewerIterationsThanTheSolverAlone)
{
    const precon_case &c = GetParam();
    const reference_system *s = reference(c.matrix);
    if (!s) GTEST_SKIP() << "no Matrix Market folder at " << matrix_folder();
    const std::string common = std::string(c.solver) + " -tol 1e-10 -maxiter 3000";
    crs_matrix A = s->A;
    const solve_result r = solve(A, s->b, common + " " + c.precon);
    ASSERT_EQ(r.code, LIS_SUCCESS);
    EXPECT_LE(r.status[LIS_STATUS_RESID - 1], 1e-10);
    EXPECT_LE(relative_residual(s->A, r.x, s->b), 1e-8);
    EXPECT_LE(relative_error(r.x, s->x), s->error_bound);
    EXPECT_EQ(A.val, s->A.val) << "borrowed values written";
    EXPECT_EQ(A.col, s->A.col);
    EXPECT_EQ(A.ptr, s->A.ptr);
    // Without the preconditioner the solver may also fail; its iteration
    // count is then the limit or where it broke down.
    const solve_result alone = solve(A, s->b, common);
    const int unpreconditioned = alone.code == LIS_SUCCESS ? iterations(alone) : 3001;
    EXPECT_LT(iterations(r), unpreconditioned);
}

const precon_case precon_cases[] = {
    // symmetric positive definite
    {"hybrid_lfat5", "LFAT5.mtx", "-i bicgstab", "-p hybrid"},
    {"hybrid_494_bus", "494_bus.mtx", "-i bicgstab", "-p hybrid"},
    {"hybrid_poisson", "poisson", "-i bicgstab", "-p hybrid"},
    {"hybrid_gmres_inner_poisson", "poisson", "-i bicgstab",
     "-p hybrid -psolver gmres -prestart 10 -pmaxiter 10 -ptol 1e-2"},
    {"hybrid_bicg_494_bus", "494_bus.mtx", "-i bicg", "-p hybrid -psolver gs"},
    {"is_lfat5", "LFAT5.mtx", "-i bicgstab", "-p is"},
    {"is_494_bus", "494_bus.mtx", "-i bicgstab", "-p is"},
    {"sai_lfat5", "LFAT5.mtx", "-i bicgstab", "-p sai"},
    {"sai_494_bus", "494_bus.mtx", "-i bicgstab", "-p sai"},
    {"sai_poisson", "poisson", "-i bicgstab", "-p sai"},
    {"sai_level2_poisson", "poisson", "-i gmres", "-p sai -islevel 2"},
    {"ric2s_lfat5", "LFAT5.mtx", "-i cg", "-p ric2s"},
    // Without the second factor's terms a pivot of this one is not positive.
    {"ric2s_coarse_lfat5", "LFAT5.mtx", "-i cg", "-p ric2s -tau 0.3"},
    {"ric2s_494_bus", "494_bus.mtx", "-i cg", "-p ric2s"},
    {"ric2s_poisson", "poisson", "-i cg", "-p ric2s"},
    {"ric2s_shifted_poisson", "poisson", "-i cg", "-p ric2s -tau 0.2 -sigma 0.1"},
    {"ric2s_uncompensated_poisson", "poisson", "-i cg", "-p ric2s -tau 0.1 -gamma 0"},
    // not symmetric
    {"hybrid_cage5", "cage5.mtx", "-i bicgstab", "-p hybrid"},
    {"hybrid_lfat5b", "lfat5b.mtx", "-i gmres", "-p hybrid -psolver gmres"},
    {"hybrid_convection_diffusion", "convection_diffusion", "-i gmres", "-p hybrid"},
    // the transposed application must be the transpose of the SOR sweeps
    {"hybrid_bicg_convection_diffusion", "convection_diffusion", "-i bicg", "-p hybrid"},
    {"is_cage5", "cage5.mtx", "-i bicgstab", "-p is"},
    {"is_lfat5b", "lfat5b.mtx", "-i gmres", "-p is"},
    {"is_one_superdiagonal_cage5", "cage5.mtx", "-i bicgstab", "-p is -m 1 -alpha 0.5"},
    {"is_bicg_lfat5b", "lfat5b.mtx", "-i bicg", "-p is"},
    {"is_convection_diffusion", "convection_diffusion", "-i bicgstab", "-p is"},
    {"sai_west0067", "west0067.mtx", "-i bicgstab", "-p sai"},
    {"sai_cage5", "cage5.mtx", "-i bicgstab", "-p sai"},
    {"sai_lfat5b", "lfat5b.mtx", "-i bicgstab", "-p sai"},
    {"sai_convection_diffusion", "convection_diffusion", "-i gmres", "-p sai"},
    {"sai_bicg_convection_diffusion", "convection_diffusion", "-i bicg", "-p sai"},
};

INSTANTIATE_TEST_SUITE_P(Collection, Preconditioned, testing::ValuesIn(precon_cases),
                         [](const auto &info) { return std::string(info.param.label); });

crs_matrix from_dense(int n, const std::vector<double> &rows)
{
    crs_matrix A;
    A.n = n;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            if (rows[static_cast<std::size_t>(i) * n + j] != 0.0) {
                A.col.push_back(j);
                A.val.push_back(rows[static_cast<std::size_t>(i) * n + j]);
            }
        A.ptr.push_back(static_cast<int>(A.col.size()));
    }
    return A;
}

struct refusal_case {
    const char *label;
    const char *matrix;          // a name that reference() knows, or "" for the fixture
    std::vector<double> fixture; // row-major, when matrix is ""
    const char *options;
    const char *line; // the start of what standard error shows
};

class Refused : public testing::TestWithParam<refusal_case> {};

TEST_P(Refused, WithTheBreakdownStatusAndALine)
{
    const refusal_case &c = GetParam();
    crs_matrix A;
    std::vector<double> b;
    if (*c.matrix) {
        const reference_system *s = reference(c.matrix);
        if (!s) GTEST_SKIP() << "no Matrix Market folder at " << matrix_folder();
        A = s->A;
        b = s->b;
    } else {
        const int n = static_cast<int>(std::lround(std::sqrt(c.fixture.size())));
        A = from_dense(n, c.fixture);
        b.assign(static_cast<std::size_t>(n), 1.0);
    }
    testing::internal::CaptureStderr();
    const solve_result r = solve(A, b, c.options);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r.code, LIS_BREAKDOWN);
    EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_BREAKDOWN);
    EXPECT_EQ(err.rfind(c.line, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    for (double v : r.x) EXPECT_EQ(v, 0.0) << "x is left as it started";
}

const refusal_case refusal_cases[] = {
    {"is_zero_diagonal",
     "west0067.mtx",
     {},
     "-i bicgstab -p is",
     "lis: I+S preconditioner: zero diagonal element in row "},
    {"hybrid_sor_zero_diagonal",
     "west0067.mtx",
     {},
     "-i bicgstab -p hybrid",
     "lis: hybrid preconditioner: a zero diagonal element"},
    {"ric2s_zero_diagonal",
     "west0067.mtx",
     {},
     "-i cg -p ric2s",
     "lis: RIC2S preconditioner: the diagonal element in row "},
    {"ric2s_negative_diagonal",
     "",
     {1, 0, 0, -1},
     "-i cg -p ric2s",
     "lis: RIC2S preconditioner: the diagonal element in row 2 is not positive"},
    {"ric2s_indefinite",
     "",
     {1, 2, 2, 1},
     "-i cg -p ric2s",
     "lis: RIC2S preconditioner: the pivot of row 2 is not positive"},
    {"sai_singular",
     "",
     {1, 1, 1, 1},
     "-i gmres -p sai",
     "lis: SAI preconditioner: the matrix is singular"},
    {"sai_empty_row",
     "",
     {1, 0, 0, 0},
     "-i gmres -p sai",
     "lis: SAI preconditioner: the matrix is singular (column 2)"},
};

INSTANTIATE_TEST_SUITE_P(Methods, Refused, testing::ValuesIn(refusal_cases),
                         [](const auto &info) { return std::string(info.param.label); });

// Symmetric positive definite with an incomplete factorisation of the
// pattern that meets a zero pivot in the last row: ILU(0) breaks down, the
// diagonal compensation of RIC2S keeps its pivots positive.
TEST(Ric2s, FactorsWhereIlu0MeetsAZeroPivot)
{
    const std::vector<double> rows = {4,   -1, 0,  0.5, //
                                      -1,  4,  -1, 0,   //
                                      0,   -1, 4,  -1,  //
                                      0.5, 0,  -1, 37.0 / 112.0};
    crs_matrix A = from_dense(4, rows);
    const std::vector<double> b = {1, 2, 3, 4};
    const std::vector<double> exact = direct_solve(A, b);
    EXPECT_EQ(solve(A, b, "-i cg -p ilu").code, LIS_BREAKDOWN);
    const solve_result r = solve(A, b, "-i cg -p ric2s -tol 1e-12");
    ASSERT_EQ(r.code, LIS_SUCCESS);
    EXPECT_LE(relative_error(r.x, exact), 1e-8);
}

// Upper bidiagonal: its inverse is upper triangular, the pattern of A^(n-1).
crs_matrix bidiagonal(int n)
{
    crs_matrix A;
    A.n = n;
    for (int i = 0; i < n; ++i) {
        A.col.push_back(i);
        A.val.push_back(2.0);
        if (i + 1 < n) {
            A.col.push_back(i + 1);
            A.val.push_back(-1.0);
        }
        A.ptr.push_back(static_cast<int>(A.col.size()));
    }
    return A;
}

struct exact_case {
    const char *label;
    crs_matrix A;
    const char *options;
};

// With nothing dropped or cut short, the preconditioner is A^-1 and the
// solve takes one iteration.
TEST(Preconditioners, ExactWhenNothingIsDropped)
{
    const exact_case cases[] = {
        {"sai_pattern_of_the_inverse", bidiagonal(6), "-i bicgstab -p sai -islevel 5"},
        {"ric2s_without_dropping", poisson_2d(6), "-i cg -p ric2s -tau 0"},
        {"hybrid_inner_gmres_to_convergence", poisson_2d(6),
         "-i bicgstab -p hybrid -psolver gmres -prestart 36 -pmaxiter 36 -ptol 1e-14"},
    };
    for (exact_case c : cases) {
        const solve_result r =
            solve(c.A, cosine_rhs(c.A.n), std::string(c.options) + " -tol 1e-10");
        EXPECT_EQ(r.code, LIS_SUCCESS) << c.label;
        EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 1.0) << c.label;
    }
}

// A stationary solver ignores the preconditioner option, so a
// preconditioner that would refuse the matrix does not stop it.
TEST(Preconditioners, NotBuiltForTheStationarySolvers)
{
    const reference_system *s = reference("cage5.mtx");
    if (!s) GTEST_SKIP() << "no Matrix Market folder at " << matrix_folder();
    crs_matrix A = s->A;
    for (const char *options : {"-i gs -p ric2s", "-i sor -omega 1.2 -p ric2s"}) {
        testing::internal::CaptureStderr();
        const solve_result r = solve(A, s->b, std::string(options) + " -tol 1e-10");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << options;
        EXPECT_EQ(r.code, LIS_SUCCESS) << options;
    }
}

// A memory check that refuses the requests of one preconditioner after
// the first allowed ones.
const char *refused_tag = nullptr;
int allowed = 0;
int asked = 0;
int refuse_tagged(int64_t, const char *what)
{
    if (!std::strstr(what, refused_tag)) return 1;
    return asked++ < allowed ? 1 : 0;
}

struct memory_case {
    const char *label;
    const char *options;
    const char *tag;
    int allowed; // requests admitted before the refusal
};

class RefusedMemory : public testing::TestWithParam<memory_case> {};

TEST_P(RefusedMemory, EndsTheSolveWithOutOfMemory)
{
    const memory_case &c = GetParam();
    crs_matrix A = poisson_2d(12);
    refused_tag = c.tag;
    allowed = c.allowed;
    asked = 0;
    lis_set_memory_check(refuse_tagged);
    const solve_result r = solve(A, cosine_rhs(A.n), c.options);
    lis_set_memory_check(nullptr);
    EXPECT_EQ(r.code, LIS_OUT_OF_MEMORY);
    EXPECT_GT(asked, c.allowed) << "the preconditioner asked";
    EXPECT_EQ(solve(A, cosine_rhs(A.n), c.options).code, LIS_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Preconditioners, RefusedMemory,
    testing::Values(memory_case{"hybrid_setup", "-i bicgstab -p hybrid", "hybrid", 0},
                    memory_case{"hybrid_apply", "-i bicgstab -p hybrid", "hybrid", 3},
                    memory_case{"is_setup", "-i bicgstab -p is", "I+S", 0},
                    memory_case{"sai_setup", "-i bicgstab -p sai", "SAI", 0},
                    memory_case{"ric2s_setup", "-i cg -p ric2s", "RIC2S", 0},
                    memory_case{"ric2s_fill", "-i cg -p ric2s -tau 0", "RIC2S", 1}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
