// Every solver with every preconditioner on a 2-D Poisson matrix and on
// 494_bus, checked against a direct solution; then the ways a solve fails.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "lis_handles.h"
#include "test_systems.h"

namespace {

constexpr double pi = 3.141592653589793;

std::vector<double> cosine_rhs(int n) {
  std::vector<double> b(n);
  for (int i = 0; i < n; ++i) b[i] = std::cos(pi / (n - 1) * i);
  return b;
}

// A test system with its direct solution, built once per matrix.
struct reference_system {
  crs_matrix A;
  std::vector<double> b, x;
  double error_bound = 0.0;  // what the condition number allows at tol 1e-10
};

const reference_system *reference(const std::string &name) {
  static std::map<std::string, reference_system> systems;
  auto found = systems.find(name);
  if (found == systems.end()) {
    reference_system s;
    if (name == "poisson") {
      s.A = poisson_2d(20);
      s.error_bound = 1e-7;
    } else {
      s.A = read_matrix(name);
      s.error_bound = 1e-4;
    }
    if (s.A.n > 0) {
      s.b = cosine_rhs(s.A.n);
      s.x = direct_solve(s.A, s.b);
    }
    found = systems.emplace(name, std::move(s)).first;
  }
  return found->second.A.n > 0 ? &found->second : nullptr;
}

struct convergence_case {
  const char *label;
  const char *matrix;  // "poisson" or a file of the matrix folder
  const char *options;
  friend void PrintTo(const convergence_case &c, std::ostream *os) { *os << c.label; }
};

class Converges : public testing::TestWithParam<convergence_case> {};

TEST_P(Converges, ToTheToleranceAndTheDirectSolution) {
  const convergence_case &c = GetParam();
  const reference_system *s = reference(c.matrix);
  if (!s) GTEST_SKIP() << "no Matrix Market folder at " << matrix_folder();
  crs_matrix A = s->A;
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
  EXPECT_EQ(r.history.back(), r.status[LIS_STATUS_RESID - 1]) << "the last residual recorded";
  EXPECT_EQ(A.val, s->A.val) << "borrowed values written";
  EXPECT_EQ(A.col, s->A.col);
  EXPECT_EQ(A.ptr, s->A.ptr);
}

std::vector<convergence_case> convergence_cases() {
  return {
      {"cg_poisson", "poisson", "-i cg"},
      {"cg_jacobi_poisson", "poisson", "-i cg -p jacobi"},
      {"cg_ilu_poisson", "poisson", "-i cg -p ilu"},
      {"cg_ilu1_poisson", "poisson", "-i cg -p ilu -fill 1"},
      {"cg_ssor_poisson", "poisson", "-i cg -p ssor -ssor_w 1.2"},
      {"cg_494_bus", "494_bus.mtx", "-i cg -maxiter 5000"},
      {"cg_jacobi_494_bus", "494_bus.mtx", "-i cg -p jacobi -maxiter 5000"},
      {"cg_ilu_494_bus", "494_bus.mtx", "-i cg -p ilu"},
      {"cg_ssor_494_bus", "494_bus.mtx", "-i cg -p ssor"},
      {"bicgstab_poisson", "poisson", "-i bicgstab"},
      {"bicgstab_jacobi_poisson", "poisson", "-i bicgstab -p jacobi"},
      {"bicgstab_ilu_poisson", "poisson", "-i bicgstab -p ilu"},
      {"bicgstab_ssor_poisson", "poisson", "-i bicgstab -p ssor"},
      {"bicgstab_jacobi_494_bus", "494_bus.mtx", "-i bicgstab -p jacobi -maxiter 5000"},
      {"bicgstab_ilu_494_bus", "494_bus.mtx", "-i bicgstab -p ilu"},
      {"bicgstab_ilu2_494_bus", "494_bus.mtx", "-i bicgstab -p ilu -fill 2"},
      {"bicgstab_ssor_494_bus", "494_bus.mtx", "-i bicgstab -p ssor -scale symm_diag"},
      {"bicgstab_jacobi_scaling_494_bus", "494_bus.mtx", "-i bicgstab -scale jacobi -p ilu"},
      {"cg_symmetric_scaling_494_bus", "494_bus.mtx", "-i cg -scale symm_diag -maxiter 5000"},
  };
}

INSTANTIATE_TEST_SUITE_P(Solvers, Converges, testing::ValuesIn(convergence_cases()),
                         [](const auto &info) { return std::string(info.param.label); });

}  // namespace

namespace {

// [[0 1] [1 0]] with b = e1: p.Ap = 0 in the first CG step and r~.Ap = 0 in
// the first steps of the bi-orthogonal methods.
crs_matrix swap_matrix() {
  crs_matrix A;
  A.n = 2;
  A.ptr = {0, 1, 2};
  A.col = {1, 0};
  A.val = {1.0, 1.0};
  return A;
}

TEST(IterationLimit, ReportsLimitPlusOneAndOneResidualPerIteration) {
  crs_matrix A = poisson_2d(20);
  const solve_result r = solve(A, cosine_rhs(A.n), "-i cg -maxiter 7 -print mem");
  EXPECT_EQ(r.code, LIS_MAXITER);
  EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_MAXITER);
  EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 8.0);
  ASSERT_EQ(r.history.size(), 8u);
  EXPECT_EQ(r.history[6], r.status[LIS_STATUS_RESID - 1]);
  EXPECT_EQ(r.history[7], -1.0) << "only the 7 iterations are recorded";
}

TEST(IterationLimit, ZeroIterationsAllowed) {
  crs_matrix A = poisson_2d(4);
  const solve_result r = solve(A, cosine_rhs(A.n), "-i cg -maxiter 0");
  EXPECT_EQ(r.code, LIS_MAXITER);
  EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 1.0);
  EXPECT_EQ(r.status[LIS_STATUS_RESID - 1], 1.0);
}

struct breakdown_case {
  const char *label;
  const char *options;
};

class Breakdown : public testing::TestWithParam<breakdown_case> {};

TEST_P(Breakdown, IsReportedWithoutDividingByZero) {
  crs_matrix A = swap_matrix();
  const solve_result r = solve(A, {1.0, 0.0}, std::string(GetParam().options) + " -print mem");
  EXPECT_EQ(r.code, LIS_BREAKDOWN);
  EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_BREAKDOWN);
  for (double v : r.x) EXPECT_TRUE(std::isfinite(v));
  const int iterations = static_cast<int>(r.status[LIS_STATUS_ITER - 1]);
  if (iterations > 0) {
    EXPECT_EQ(r.history[iterations - 1], -1.0) << "the broken iteration is not recorded";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Solvers, Breakdown,
    testing::Values(breakdown_case{"cg", "-i cg"}, breakdown_case{"bicgstab", "-i bicgstab"},
                    breakdown_case{"jacobi_preconditioner_zero_diagonal", "-i cg -p jacobi"},
                    breakdown_case{"ssor_zero_diagonal", "-i bicgstab -p ssor"},
                    breakdown_case{"jacobi_scaling_zero_diagonal", "-i cg -scale jacobi"},
                    breakdown_case{"symmetric_scaling_zero_diagonal", "-i cg -scale symm_diag"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(Breakdown, ZeroPivotOfIlu) {
  crs_matrix A = swap_matrix();
  const solve_result r = solve(A, {1.0, 0.0}, "-i bicgstab -p ilu");
  EXPECT_EQ(r.code, LIS_BREAKDOWN);
}

struct illegal_case {
  const char *label;
  const char *options;
};

class IllegalOptions : public testing::TestWithParam<illegal_case> {};

TEST_P(IllegalOptions, GiveTheIllegalOptionsCodeWithoutSolving) {
  crs_matrix A = poisson_2d(4);
  const solve_result r = solve(A, cosine_rhs(A.n), GetParam().options);
  EXPECT_EQ(r.code, LIS_ILL_OPTION);
  EXPECT_EQ(r.status[LIS_STATUS_RET - 1], LIS_ILL_OPTION);
  EXPECT_EQ(r.status[LIS_STATUS_ITER - 1], 0.0);
  for (double v : r.x) EXPECT_EQ(v, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Options, IllegalOptions,
    testing::Values(illegal_case{"unknown_solver_code", "-i 13"},
                    illegal_case{"solver_code_zero", "-i 0"},
                    illegal_case{"unknown_solver_name", "-i lsqr"},
                    illegal_case{"unknown_option_word", "-i cg -frobnicate 3"},
                    illegal_case{"missing_value", "-i cg -tol"},
                    illegal_case{"negative_maxiter", "-i cg -maxiter -1"},
                    illegal_case{"restart_zero", "-i gmres -restart 0"},
                    illegal_case{"ell_zero", "-i bicgstabl -ell 0"},
                    illegal_case{"m_zero", "-i orthomin -m 0"},
                    illegal_case{"negative_fill", "-i cg -p ilu -fill -1"},
                    illegal_case{"negative_tol", "-i cg -tol -1"},
                    illegal_case{"unknown_precon_code", "-i cg -p 9"},
                    illegal_case{"precon_not_provided_hybrid", "-i cg -p hybrid"},
                    illegal_case{"precon_not_provided_is", "-i cg -p is"},
                    illegal_case{"precon_not_provided_sai", "-i cg -p sai"},
                    illegal_case{"precon_not_provided_saamg", "-i cg -p saamg"},
                    illegal_case{"precon_not_provided_ric2s", "-i cg -p ric2s"},
                    illegal_case{"unknown_scaling", "-i cg -scale 3"},
                    illegal_case{"unknown_output_level", "-i cg -print 4"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(IllegalArguments, SizeMismatchGivesIllegalOptions) {
  crs_matrix A = poisson_2d(4);
  matrix_handle M(A);
  const solver_settings s("-i cg");
  vector_handle b(A.n + 1), x(A.n + 1), small_x(A.n - 1), good_b(A.n);
  double status[LIS_STATUS_LEN];
  EXPECT_EQ(lis_solve(M.A, b.v, x.v, s.params, s.options, status), LIS_ILL_OPTION);
  EXPECT_EQ(status[LIS_STATUS_RET - 1], LIS_ILL_OPTION);
  EXPECT_EQ(lis_solve(M.A, good_b.v, small_x.v, s.params, s.options, status), LIS_ILL_OPTION);
  EXPECT_EQ(lis_solve(M.A, good_b.v, good_b.v, s.params, s.options, status), LIS_ILL_OPTION);
}

TEST(IllegalArguments, UnassembledMatrixGivesIllegalOptions) {
  lis_matrix A = nullptr;
  ASSERT_EQ(lis_matrix_create(3, 0, 0, &A), LIS_SUCCESS);
  const solver_settings s("-i cg");
  vector_handle b(std::vector<double>{1, 2, 3}), x(3);
  double status[LIS_STATUS_LEN];
  EXPECT_EQ(lis_solve(A, b.v, x.v, s.params, s.options, status), LIS_ILL_OPTION);
  lis_matrix_destroy(A);
}

TEST(Solve, ZeroRightHandSideGivesZeroWithoutIterating) {
  crs_matrix A = poisson_2d(4);
  matrix_handle M(A);
  const solver_settings s("-i cg");
  vector_handle b(A.n), x(std::vector<double>(A.n, 5.0));
  double status[LIS_STATUS_LEN];
  EXPECT_EQ(lis_solve(M.A, b.v, x.v, s.params, s.options, status), LIS_SUCCESS);
  EXPECT_EQ(status[LIS_STATUS_ITER - 1], 0.0);
  for (double v : x.values()) EXPECT_EQ(v, 0.0);
}

TEST(Solve, StartsFromTheGivenVector) {
  crs_matrix A = poisson_2d(10);
  const std::vector<double> b = cosine_rhs(A.n);
  const std::vector<double> exact = direct_solve(A, b);
  matrix_handle M(A);
  const solver_settings s("-i cg -tol 1e-10");
  vector_handle bv(b), x(exact);
  double status[LIS_STATUS_LEN];
  EXPECT_EQ(lis_solve(M.A, bv.v, x.v, s.params, s.options, status), LIS_SUCCESS);
  EXPECT_EQ(status[LIS_STATUS_ITER - 1], 0.0) << "the exact solution needs no iteration";
}

TEST(Solve, TimesAreFilledAndOrdered) {
  crs_matrix A = poisson_2d(20);
  const solve_result r = solve(A, cosine_rhs(A.n), "-i cg -p ilu -tol 1e-8");
  ASSERT_EQ(r.code, LIS_SUCCESS);
  const double total = r.status[LIS_STATUS_TIMES - 1];
  EXPECT_GE(r.status[LIS_STATUS_PTIMES - 1], 0.0);
  EXPECT_GE(r.status[LIS_STATUS_ITIMES - 1], 0.0);
  EXPECT_GE(total, r.status[LIS_STATUS_PTIMES - 1] + r.status[LIS_STATUS_ITIMES - 1]);
}

TEST(Solve, DenseMatrixLikeItsCompressedRowForm) {
  crs_matrix A = poisson_2d(6);
  std::vector<double> dense(static_cast<std::size_t>(A.n) * A.n, 0.0);
  for (int i = 0; i < A.n; ++i)
    for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
      dense[i + static_cast<std::size_t>(A.col[k]) * A.n] += A.val[k];
  const std::vector<double> copy = dense;
  const std::vector<double> b = cosine_rhs(A.n);
  const std::vector<double> exact = direct_solve(A, b);
  for (const char *options : {"-i cg -p ilu", "-i bicgstab -p ssor -scale symm_diag",
                              "-i cg -p jacobi -scale jacobi"}) {
    matrix_handle M(A.n, dense);
    const solve_result r = solve(M.A, b, solver_settings(std::string(options) + " -tol 1e-11"));
    ASSERT_EQ(r.code, LIS_SUCCESS) << options;
    EXPECT_LE(relative_error(r.x, exact), 1e-8) << options;
  }
  EXPECT_EQ(dense, copy) << "borrowed dense array written";
}

}  // namespace
