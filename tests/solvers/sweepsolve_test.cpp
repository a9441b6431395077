// sweepsolve through the real server: Gauss-Seidel for "\" and the function
// sweepsolve, its sweep limits and its refusals.
#include "solver_session.h"

using namespace solvertest;

namespace {

class Sweepsolve : public SolverSession {
public:
    void SetUp() override
    {
        SolverSession::SetUp();
        exec("prefer sweepsolve");
    }
};

// Diagonally dominant, not symmetric.
Dense dominant()
{
    return dense_rows({{5, 1, 2}, {-1, 6, 1}, {2, 0.5, 4}});
}

// Order n: the block [[1, a], [a, 1]] and the identity below it. With
// b = e1 Gauss-Seidel needs a fixed number of sweeps that grows with a:
// 100 for a = 0.8897, 101 for 0.891 and 124 for 0.91.
Dense slow_block(int32_t n, double a)
{
    Dense d{n, n, std::vector<double>(size_t(n) * n)};
    for (int32_t i = 0; i < n; ++i) d.a[size_t(i) * (n + 1)] = 1.0;
    d.a[1] = d.a[size_t(n)] = a;
    return d;
}

std::vector<double> unit(int32_t n)
{
    std::vector<double> e(size_t(n), 0.0);
    e[0] = 1;
    return e;
}

} // namespace

TEST_F(Sweepsolve, OperatorAndFunctionSolveADiagonallyDominantSystem)
{
    const std::vector<double> b = {1, -2, 3};
    put("A", dominant());
    put("b", b);
    put("r", b, true);
    const std::string out = exec("x = A \\ b; y = sweepsolve(A, b); z = sweepsolve(A, r)");
    EXPECT_EQ(count_of(out, "sweepsolve_solve(0x"), 3) << out;
    EXPECT_EQ(out.find("iter:"), std::string::npos) << out;
    for (const char *name : {"x", "y", "z"}) {
        const Value v = value(name);
        EXPECT_EQ(v.kind, VELM_KIND_COLUMN_VECTOR) << name; // also for a row vector b
        EXPECT_LT(relative_residual(dominant(), b, velmtest::as_doubles(v.bytes)), 1e-9) << name;
    }
    EXPECT_EQ(doubles("y"), doubles("x"));
    EXPECT_EQ(doubles("z"), doubles("x"));
}

// At most 100 sweeps up to order 99, n sweeps from order 100 on.
TEST_F(Sweepsolve, SweepLimitIsAHundredOrTheOrder)
{
    struct Case {
        int32_t n;
        double a;
        bool converges;
    } cases[] = {
        {3, 0.8897, true},
        {3, 0.891, false},
        {123, 0.91, false},
        {124, 0.91, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "n = " << c.n << ", a = " << c.a);
        const std::string x = "x" + std::to_string(c.n) + (c.converges ? "c" : "d");
        put("A", slow_block(c.n, c.a));
        put("b", unit(c.n));
        if (c.converges) {
            exec(x + " = A \\ b");
            EXPECT_LT(relative_residual(slow_block(c.n, c.a), unit(c.n), doubles(x)), 1e-10);
        } else {
            expect_failure(x + " = A \\ b", x, "sweepsolve: too many iterations\n");
        }
    }
}

// A zero right-hand side gives the residual 0/0; a zero on the diagonal
// divides by zero: neither ever passes the test.
TEST_F(Sweepsolve, ZeroRightHandSideAndZeroDiagonalFail)
{
    put("A", dominant());
    put("Z", dense_rows({{1, 2}, {3, 0}}));
    put("z", std::vector<double>(3, 0.0));
    put("c", std::vector<double>{1, 1});
    expect_failure("x = A \\ z", "x", "sweepsolve: too many iterations\n", {"A", "z"});
    expect_failure("x = Z \\ c", "x", "sweepsolve: too many iterations\n", {"Z", "c"});
}

// The function row is found by argument kinds alone; whatever the operator
// row could not bring is refused, and nothing changes.
TEST_F(Sweepsolve, FunctionRefusesOtherFormatsPrecisionsAndShapes)
{
    put("S", crs_of(dominant()));
    put("F", dominant(), 1);
    put("A", dominant());
    put("N", dense_rows({{1, 2, 3}, {4, 5, 6}}));
    put("b", std::vector<double>{1, -2, 3});
    put("b2", std::vector<double>{1, 2});
    put("iv", velmtest::vector_of<int32_t>(VELM_PREC_INT, {1, 2, 3}));
    const std::vector<std::string> all = {"S", "F", "A", "N", "b", "b2", "iv"};
    expect_failure("x = sweepsolve(S, b)", "x", "sweepsolve: not a dense matrix\n", all);
    expect_failure("x = sweepsolve(F, b)", "x", "sweepsolve: unsupported precision\n", all);
    expect_failure("x = sweepsolve(A, iv)", "x", "sweepsolve: unsupported precision\n", all);
    expect_failure("x = sweepsolve(N, b)", "x", "sweepsolve: not a square matrix\n", all);
    expect_failure("x = sweepsolve(A, b2)", "x", "sweepsolve: matrix-vector size mismatch\n", all);
    expect_failure("x = N \\ b", "x", "sweepsolve: not a square matrix\n", all);
}
