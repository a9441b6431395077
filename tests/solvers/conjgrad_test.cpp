// conjgrad through the real server: "\" and "/" on dense and compressed-row
// matrices, its trace and residual lines, and its failures.
#include "solver_session.h"

using namespace solvertest;

namespace {

// Symmetric positive definite, order 4.
Dense spd()
{
    return dense_rows({{4, 1, 0, 0.5}, {1, 4, 1, 0}, {0, 1, 4, 1}, {0.5, 0, 1, 4}});
}

const std::vector<double> b4 = {1, 2, 3, 4};

class Conjgrad : public SolverSession {
public:
    void SetUp() override
    {
        SolverSession::SetUp();
        exec("prefer conjgrad");
    }
};

// The value of the residual line "conjgrad: ||b-Ax|| = %e" + suffix, the
// first with that suffix; -1 when there is none. at receives its position.
double residual_line(const std::string &out, const std::string &suffix = "\n", size_t *at = nullptr)
{
    const std::string head = "conjgrad: ||b-Ax|| = ";
    for (size_t begin = out.find(head); begin != std::string::npos;
         begin = out.find(head, begin + 1)) {
        const size_t number = begin + head.size(), end = out.find('\n', number);
        const size_t space = out.find(' ', number);
        const std::string tail = out.substr(std::min(space, end), end + 1 - std::min(space, end));
        if (tail != suffix) continue;
        if (at) *at = begin;
        return std::stod(out.substr(number, end - number));
    }
    return -1;
}

} // namespace

TEST_F(Conjgrad, DenseAndCompressedRowSolvesTraceEveryIteration)
{
    put("A", spd());
    put("S", crs_of(spd()));
    put("b", b4);
    const std::string out = exec("x = A \\ b");
    EXPECT_NE(out.find("conjgrad: solve_dense_1(0x"), std::string::npos) << out;
    const std::vector<int> k = iteration_numbers(out);
    ASSERT_FALSE(k.empty()) << out;
    EXPECT_LE(k.size(), 4u);
    EXPECT_EQ(k, one_to(int(k.size())));
    EXPECT_LT(residual_line(out), 1e-9) << out;
    const Value x = value("x");
    EXPECT_EQ(x.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_LT(relative_residual(spd(), b4, velmtest::as_doubles(x.bytes)), 1e-10);

    // The same symmetric matrix in compressed rows: the same iterates.
    const std::string crs_out = exec("y = S \\ b");
    EXPECT_NE(crs_out.find("conjgrad: solve_crs_1(0x"), std::string::npos) << crs_out;
    EXPECT_EQ(iteration_numbers(crs_out), k);
    EXPECT_EQ(doubles("y"), velmtest::as_doubles(x.bytes));
}

// A dense matrix is iterated with its transpose, a compressed-row one with
// itself; the residual line measures b - A x with A as stored, and a dense
// solve that converged for the transpose but misses the tolerance for A
// fails. b = (0, 1) is an eigenvector of U' and of L, but not of U: each
// takes one step; e1 is one of A3', with the solution (0.5, 0, 0).
TEST_F(Conjgrad, DenseIteratesWithTheTransposeAndFailsWhereThatMissesTheMatrix)
{
    const Dense U = dense_rows({{2, 1}, {0, 3}});
    const Dense L = dense_rows({{2, 0}, {1, 3}});
    const Dense A3 = dense_rows({{2, 0, 0}, {0, 3, 0}, {5, 0, 4}});
    put("U", U);
    put("Uc", crs_of(U));
    put("Lc", crs_of(L));
    put("A3", A3);
    put("b", std::vector<double>{0, 1});
    put("e1", std::vector<double>{1, 0, 0});

    const struct {
        const char *text;
        double residual;
    } transposed[] = {{"x = U \\ b", 1.0 / 3}, {"x = A3 \\ e1", 2.5}};
    for (const auto &c : transposed) {
        const size_t before = server.out().size();
        expect_failure(c.text, "x", "conjgrad: the residual misses the tolerance\n", {"b", "e1"});
        const std::string out = server.out().substr(before);
        EXPECT_EQ(iteration_numbers(out), one_to(1)) << out;
        EXPECT_NEAR(residual_line(out), c.residual, 1e-6) << out; // printed to 7 digits
    }

    const std::string crs_out = exec("y = Lc \\ b");
    EXPECT_EQ(iteration_numbers(crs_out), one_to(1)) << crs_out;
    EXPECT_LT(residual_line(crs_out), 1e-15) << crs_out;
    const std::vector<double> y = doubles("y");
    ASSERT_EQ(y.size(), 2u);
    EXPECT_EQ(y[0], 0.0);
    EXPECT_NEAR(y[1], 1.0 / 3, 1e-16);

    expect_failure("z = Uc \\ b", "z", "conjgrad: too many iterations\n");
}

// With the zero start, rho and p'q are 0: the first step length is not a
// number and every one of the n iterations fails the test.
TEST_F(Conjgrad, ZeroRightHandSideRunsOutOfIterations)
{
    put("A", spd());
    put("S", crs_of(spd()));
    put("z", std::vector<double>(4, 0.0));
    for (const char *text : {"x = A \\ z", "x = S \\ z"}) {
        const size_t before = server.out().size();
        expect_failure(text, "x", "conjgrad: too many iterations\n", {"z"});
        const std::string out = server.out().substr(before);
        EXPECT_EQ(iteration_numbers(out), one_to(4)) << out;
        EXPECT_EQ(out.find("||b-Ax||"), std::string::npos) << out;
    }
}

TEST_F(Conjgrad, MatrixRightHandSideSolvesColumnByColumn)
{
    const std::vector<std::vector<double>> columns = {{1, 2, 3, 4}, {-1, 0, 2, 5}, {0, 0, 1, 0}};
    Dense B{4, 3, {}};
    for (const auto &c : columns) B.a.insert(B.a.end(), c.begin(), c.end());
    put("A", spd());
    put("S", crs_of(spd()));
    put("B", B);
    for (const char *text : {"X = A \\ B", "Y = S \\ B"}) {
        const std::string out = exec(text);
        EXPECT_EQ(residual_line(out), -1) << out; // no line without a column number
        size_t previous = 0;
        for (int j = 0; j < 3; ++j) {
            size_t at = 0;
            const double r = residual_line(out, " (" + std::to_string(j) + ")\n", &at);
            EXPECT_GE(r, 0) << out;
            EXPECT_LT(r, 1e-9) << out;
            EXPECT_GE(at, previous) << out;
            previous = at;
        }
        // Each column's iterations are numbered from 1.
        EXPECT_EQ(count_of(out, "iter:     1  "), 3) << out;
    }
    const Dense X = dense("X");
    ASSERT_EQ(X.rows, 4);
    ASSERT_EQ(X.cols, 3);
    for (int j = 0; j < 3; ++j) {
        const std::vector<double> xj(X.a.begin() + 4 * j, X.a.begin() + 4 * (j + 1));
        EXPECT_LT(relative_residual(spd(), columns[size_t(j)], xj), 1e-10) << j;
    }
    EXPECT_EQ(dense("Y").a, X.a);
}

// A zero second column cannot converge: the third is not attempted, no
// residual line is printed and nothing is assigned.
TEST_F(Conjgrad, MatrixRightHandSideStopsAtTheFirstFailingColumn)
{
    put("A", spd());
    put("B", Dense{4, 3, {1, 2, 3, 4, 0, 0, 0, 0, 4, 3, 2, 1}});
    put("b", b4);
    const std::vector<int> first = iteration_numbers(exec("x = A \\ b"));
    const size_t before = server.out().size();
    expect_failure("X = A \\ B", "X", "conjgrad: too many iterations\n", {"B"});
    const std::string out = server.out().substr(before);
    std::vector<int> expected = first;
    for (int k : one_to(4)) expected.push_back(k);
    EXPECT_EQ(iteration_numbers(out), expected) << out;
    EXPECT_EQ(out.find("||b-Ax||"), std::string::npos) << out;
}

// x / A solves A y = x' with A itself; a matrix X is transposed first and
// the n x m solution is not transposed back.
TEST_F(Conjgrad, DivisionSolvesWithTheMatrixOnTheRight)
{
    put("A", spd());
    put("S", crs_of(spd()));
    put("r", b4, true);
    const Dense X = dense_rows({{1, 2, 3, 4}, {4, 3, 2, 1}, {0, 1, 0, 1}});
    put("X", X);
    exec("y = r / A; w = r / S; Y = X / A; W = X / S");
    for (const char *name : {"y", "w"}) {
        const Value v = value(name);
        EXPECT_EQ(v.kind, VELM_KIND_ROW_VECTOR) << name;
        EXPECT_LT(relative_residual(spd(), b4, velmtest::as_doubles(v.bytes)), 1e-10) << name;
    }
    for (const char *name : {"Y", "W"}) {
        const Dense Y = dense(name);
        ASSERT_EQ(Y.rows, 4) << name;
        ASSERT_EQ(Y.cols, 3) << name;
        for (int j = 0; j < 3; ++j) {
            const std::vector<double> xj = {X.at(j, 0), X.at(j, 1), X.at(j, 2), X.at(j, 3)};
            const std::vector<double> yj(Y.a.begin() + 4 * j, Y.a.begin() + 4 * (j + 1));
            EXPECT_LT(relative_residual(spd(), xj, yj), 1e-10) << name << j;
        }
    }
    EXPECT_EQ(dense("X").a, X.a);
}

TEST_F(Conjgrad, NonSquareMatrixIsRefusedAndNothingChanges)
{
    const Dense N = dense_rows({{1, 2, 3}, {4, 5, 6}});
    put("N", N);
    put("Nc", crs_of(N));
    put("b", std::vector<double>{1, 2, 3});
    put("r", std::vector<double>{1, 2}, true);
    put("M", dense_rows({{1, 2}, {3, 4}, {5, 6}}));
    for (const char *text : {"x = N \\ b", "x = Nc \\ b", "x = r / N", "x = r / Nc"})
        expect_failure(text, "x", "conjgrad: not a square matrix\n", {"N", "Nc", "b", "r"});
    expect_failure("x = M / N", "x", "conjgrad: not a square matrix\n", {"M", "N"});
}

// Under the default module order conjgrad answers "\\" on dense and
// compressed-row matrices.
using DefaultOrder = SolverSession;

TEST_F(DefaultOrder, ConjgradAnswersTheSolveOperator)
{
    put("A", spd());
    put("S", crs_of(spd()));
    put("b", b4);
    EXPECT_NE(exec("x = A \\ b").find("conjgrad: solve_dense_1(0x"), std::string::npos);
    EXPECT_NE(exec("y = S \\ b").find("conjgrad: solve_crs_1(0x"), std::string::npos);
}
