// The multigrid cycle as an operator: symmetric in its symmetric variant,
// which CG relies on, and with a transposed cycle that is the adjoint of
// the cycle, which BiCG relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "preconditioners.h"
#include "test_systems.h"

namespace {

std::vector<double> pattern(int n, double phase)
{
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i) v[i] = std::sin(phase * (i + 1)) + 0.25 * std::cos(3.1 * i);
    return v;
}

double dot(const std::vector<double> &x, const std::vector<double> &y)
{
    double s = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) s += x[i] * y[i];
    return s;
}

struct operator_case {
    const char *label;
    crs_matrix A;
    bool unsymmetric;
};

// <M u, v> against <u, M' v>, M' the transposed cycle or, for the symmetric
// variant, the cycle itself.
void expect_adjoint(const operator_case &c, bool transposed_cycle)
{
    crs_matrix A = c.A;
    const lis::system_matrix S =
        lis::system_matrix::crs({A.n, A.ptr.data(), A.col.data(), A.val.data()});
    const auto M = lis::make_saamg(S, 0.05, c.unsymmetric, transposed_cycle);
    const std::vector<double> u = pattern(A.n, 0.7), v = pattern(A.n, 1.3);
    std::vector<double> Mu(A.n), Mv(A.n);
    M->apply(u.data(), Mu.data());
    if (transposed_cycle)
        M->apply_transpose(v.data(), Mv.data());
    else
        M->apply(v.data(), Mv.data());
    const double left = dot(Mu, v), right = dot(u, Mv);
    EXPECT_NEAR(left, right, 1e-11 * std::fabs(left)) << c.label;
    EXPECT_GT(std::fabs(left), 0.0) << c.label;
}

TEST(SaamgOperator, SymmetricVariantIsSymmetric)
{
    // 370^2 rows: a level large enough for the blocked smoother.
    for (const operator_case &c : {operator_case{"poisson", poisson_2d(30), false},
                                   operator_case{"poisson_unsorted_rows", poisson_2d(17), false},
                                   operator_case{"poisson_blocked", poisson_2d(370), false}})
        expect_adjoint(c, false);
}

TEST(SaamgOperator, TransposedCycleIsTheAdjoint)
{
    for (const operator_case &c :
         {operator_case{"convection_unsymmetric", convection_diffusion_2d(30, 2.0, true), true},
          operator_case{"convection_symmetric_variant", convection_diffusion_2d(30, 2.0, true),
                        false},
          operator_case{"poisson_unsymmetric", poisson_2d(30), true},
          operator_case{"convection_blocked", convection_diffusion_2d(370, 2.0, true), true}})
        expect_adjoint(c, true);
}

} // namespace
