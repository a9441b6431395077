// Inputs a solve must answer with a status rather than a false success, a
// crash or an endless loop: non-finite values, empty rows, option values at
// the ends of their ranges, refused memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "lis_handles.h"
#include "test_systems.h"

namespace {

constexpr double nan_value = std::numeric_limits<double>::quiet_NaN();
constexpr double inf_value = std::numeric_limits<double>::infinity();

std::vector<double> ones(int n)
{
    return std::vector<double>(static_cast<std::size_t>(n), 1.0);
}

// Poisson with one value replaced.
crs_matrix poisson_with(double value)
{
    crs_matrix A = poisson_2d(6);
    A.val[A.val.size() / 2] = value;
    return A;
}

// Poisson with row 3 emptied.
crs_matrix poisson_with_empty_row()
{
    const crs_matrix P = poisson_2d(6);
    crs_matrix A;
    A.n = P.n;
    for (int i = 0; i < P.n; ++i) {
        if (i != 3)
            for (int k = P.ptr[i]; k < P.ptr[i + 1]; ++k) {
                A.col.push_back(P.col[k]);
                A.val.push_back(P.val[k]);
            }
        A.ptr.push_back(static_cast<int>(A.col.size()));
    }
    return A;
}

const char *const solver_families[] = {
    "-i cg",  "-i cg -p jacobi", "-i bicgstab -p ilu", "-i gmres", "-i gmres -p ssor",
    "-i qmr", "-i orthomin",     "-i jacobi",          "-i gs",
};

class NonFinite : public testing::TestWithParam<const char *> {};

TEST_P(NonFinite, ValuesOrRightHandSideEndInAFailureStatus)
{
    const std::string options = std::string(GetParam()) + " -maxiter 200";
    struct input {
        const char *label;
        crs_matrix A;
        std::vector<double> b;
    };
    const int n = poisson_2d(6).n;
    std::vector<double> b_nan = ones(n), b_inf = ones(n);
    b_nan[5] = nan_value;
    b_inf[5] = inf_value;
    input inputs[] = {
        {"NaN in A", poisson_with(nan_value), ones(n)},
        {"Inf in A", poisson_with(inf_value), ones(n)},
        {"NaN in b", poisson_2d(6), b_nan},
        {"Inf in b", poisson_2d(6), b_inf},
        {"NaN in A, zero b", poisson_with(nan_value), std::vector<double>(n, 0.0)},
    };
    for (input &in : inputs) {
        const solve_result r = solve(in.A, in.b, options);
        EXPECT_NE(r.code, LIS_SUCCESS) << in.label;
        EXPECT_EQ(r.status[LIS_STATUS_RET - 1], r.code) << in.label;
    }
}

TEST_P(NonFinite, EmptyRowNeverSucceeds)
{
    crs_matrix A = poisson_with_empty_row();
    const solve_result r = solve(A, ones(A.n), std::string(GetParam()) + " -maxiter 300");
    EXPECT_NE(r.code, LIS_SUCCESS);
    EXPECT_EQ(r.status[LIS_STATUS_RET - 1], r.code);
}

INSTANTIATE_TEST_SUITE_P(Solvers, NonFinite, testing::ValuesIn(solver_families));

// On an ill-conditioned matrix the recurrence residual of CG and BiCG falls
// far below the true one; the solve may only claim what the true residual
// meets.
TEST(Success, OnlyWhenTheTrueResidualMeetsTheTolerance)
{
    crs_matrix A = read_matrix("494_bus.mtx");
    const std::vector<double> b = ones(A.n);
    for (const char *solver : {"cg", "bicg", "cgs", "bicgstab"}) {
        const double tol = 1e-15;
        const solve_result r =
            solve(A, b, std::string("-i ") + solver + " -tol 1e-15 -maxiter 3000 -print mem");
        if (r.code != LIS_SUCCESS) continue;
        EXPECT_LE(relative_residual(A, r.x, b), tol * 1.0000001) << solver;
        EXPECT_LE(r.status[LIS_STATUS_RESID - 1], tol) << solver;
    }
}

TEST(Options, LimitsAtTheEndOfTheIntRangeAreRefused)
{
    crs_matrix A = poisson_2d(4);
    for (const char *options : {"-i cg -maxiter 2147483647", "-i gmres -restart 2147483647",
                                "-i bicgstabl -ell 2147483647", "-i orthomin -m 2147483647"}) {
        const solve_result r = solve(A, ones(A.n), options);
        EXPECT_EQ(r.code, LIS_ILL_OPTION) << options;
    }
}

// Refuses every request above a limit and counts what it was asked.
int64_t memory_limit = 0;
int refusals = 0;
int limited(int64_t bytes, const char *)
{
    if (bytes <= memory_limit) return 1;
    ++refusals;
    return 0;
}

struct memory_check_scope {
    explicit memory_check_scope(int64_t limit)
    {
        memory_limit = limit;
        refusals = 0;
        lis_set_memory_check(limited);
    }
    ~memory_check_scope() { lis_set_memory_check(nullptr); }
};

TEST(MemoryCheck, RefusedVectorIsOutOfMemory)
{
    const memory_check_scope scope(1000);
    lis_vector v = nullptr;
    EXPECT_EQ(lis_vector_create(200, 0, 0, &v), LIS_OUT_OF_MEMORY);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(lis_vector_create(100, 0, 0, &v), LIS_SUCCESS);
    lis_vector_destroy(v);
}

TEST(MemoryCheck, RefusedWorkspaceEndsTheSolveWithOutOfMemory)
{
    crs_matrix A = poisson_2d(30);
    matrix_handle M(A);
    vector_handle b(ones(A.n)), x(A.n);
    const solver_settings s("-i gmres -restart 40 -p ilu -fill 3");
    double status[LIS_STATUS_LEN];
    {
        const memory_check_scope scope(int64_t{A.n} * 8 * 4);
        EXPECT_EQ(lis_solve(M.A, b.v, x.v, s.params, s.options, status), LIS_OUT_OF_MEMORY);
        EXPECT_EQ(status[LIS_STATUS_RET - 1], LIS_OUT_OF_MEMORY);
        EXPECT_GT(refusals, 0);
    }
    EXPECT_EQ(lis_solve(M.A, b.v, x.v, s.params, s.options, status), LIS_SUCCESS)
        << "nothing is left behind by the refused solve";
}

// A basis larger than the order cannot be used; the solve takes
// what fits and asks for no more memory than that.
TEST(Options, RestartBeyondTheOrderSolves)
{
    crs_matrix A = poisson_2d(4);
    const memory_check_scope scope(1 << 20);
    const solve_result r = solve(A, ones(A.n), "-i gmres -restart 1000000000 -tol 1e-10");
    EXPECT_EQ(r.code, LIS_SUCCESS);
    EXPECT_LE(relative_residual(A, r.x, ones(A.n)), 1e-10);
}

} // namespace
