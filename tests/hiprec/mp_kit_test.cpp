/*
 * Checks the vector, sparse matrix, residual history and solver functions directly, without going
 * through the programs. Small helpers turn doubles into GNU MP vectors and matrices held by owning
 * pointers, and turn results back into doubles for comparison. The solver tests run the same
 * checks on CG, BiCG and CGNR through one function type, followed by cases in which a divisor
 * becomes zero. Two pieces of state are shared by the whole process: the global residual history,
 * which tests free when they are done, and GNU MP's default precision, which the one test that
 * changes it restores.
 */
#include "mp_crs.h"
#include "mp_krylov.h"
#include "mp_owned.h"
#include "mp_residual_history.h"
#include "mp_scalar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// mpf_set_d converts a double without rounding, so the elements equal the given values exactly.
// The returned pointer owns the vector.
MpVectorPtr vector_of(const std::vector<double> &values)
{
    MpVectorPtr v(mp_vector_new(static_cast<int>(values.size())));
    for (std::size_t i = 0; i < values.size(); ++i) mpf_set_d(v->data[i], values[i]);
    return v;
}

// mpf_get_d truncates to a double. Exact comparison of the result therefore suits values that a
// double can hold, such as the small integers used here; others need a tolerance.
std::vector<double> values_of(const mp_vector *v)
{
    std::vector<double> values;
    for (int i = 0; i < v->n; ++i) values.push_back(mpf_get_d(v->data[i]));
    return values;
}

// One stored element of a sparse matrix, with row and column counted from 0.
struct Entry {
    int row;
    int col;
    double value;
};

// Entries must come row by row.
MpCrsPtr matrix_of(int order, const std::vector<Entry> &entries)
{
    MpCrsPtr A(mp_crs_new(order, order, static_cast<int>(entries.size())));
    int k = 0;
    for (int i = 0; i < order; ++i) {
        // ptr[i] is the position of row i's first entry, so a row without entries gets the same
        // start as the row after it. lower_test_matrix has 1, 2, 2 and 3 entries in its rows and
        // gets ptr = {0, 1, 3, 5, 8}.
        A->ptr[i] = k;
        // The bound has to be tested before entries[k] is read. An entry that comes after a later
        // row would stop this loop for good, and it and those behind it would be left out.
        while (k < static_cast<int>(entries.size()) && entries[k].row == i) {
            A->index[k] = entries[k].col;
            mpf_set_d(A->value[k], entries[k].value);
            ++k;
        }
    }
    // Closes the last row: readers take row i as the positions from ptr[i] up to, but not
    // including, ptr[i + 1].
    A->ptr[order] = k;
    return A;
}

// 11; 21 22; 32 33; 41 43 44
MpCrsPtr lower_test_matrix()
{
    return matrix_of(4, {{0, 0, 11},
                         {1, 0, 21},
                         {1, 1, 22},
                         {2, 1, 32},
                         {2, 2, 33},
                         {3, 0, 41},
                         {3, 2, 43},
                         {3, 3, 44}});
}

// The symmetric positive definite tridiagonal matrix (-1, 2, -1).
MpCrsPtr laplacian(int n)
{
    std::vector<Entry> entries;
    for (int i = 0; i < n; ++i) {
        // The first and last rows have one neighbour and the others two, which makes 3n - 2
        // entries. Left, diagonal, right keeps the columns ascending within a row.
        if (i > 0) entries.push_back({i, i - 1, -1});
        entries.push_back({i, i, 2});
        if (i < n - 1) entries.push_back({i, i + 1, -1});
    }
    return matrix_of(n, entries);
}

// y gets the length of x, so this suits square matrices. The caller owns the result.
MpVectorPtr product(const mp_crs *A, const mp_vector *x)
{
    MpVectorPtr y(mp_vector_new(x->n));
    mp_crs_matvec(MpScalar(1), A, x, MpScalar(0), y.get());
    return y;
}

TEST(MpVector, OperationsComputeTheirDefinitions)
{
    MpVectorPtr x = vector_of({1, 2, 3, 4});
    MpVectorPtr y = vector_of({-1, -2, -3, -4});
    // xpay scales y, not x: y = x + s * y, so the first element becomes 1 + -2 * -1 = 3.
    ASSERT_EQ(mp_vector_xpay(x.get(), MpScalar(-2), y.get()), 0);
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{3, 6, 9, 12}));

    MpScalar dot, norm;
    ASSERT_EQ(mp_vector_dot(dot, x.get(), y.get()), 0);
    EXPECT_EQ(mpf_get_d(dot), 90);
    ASSERT_EQ(mp_vector_norm2(norm, y.get()), 0);
    // The sum of squares is 9 + 36 + 81 + 144 = 270. Its root is irrational and is truncated on
    // the way to a double, hence the comparison within a few units in the last place.
    EXPECT_DOUBLE_EQ(mpf_get_d(norm), std::sqrt(270.0));

    // axpy scales x instead: y = 3 * x + y, so 3 * 1 + 3 = 6.
    ASSERT_EQ(mp_vector_axpy(MpScalar(3), x.get(), y.get()), 0);
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{6, 12, 18, 24}));

    ASSERT_EQ(mp_vector_copy(y.get(), x.get()), 0);
    EXPECT_EQ(values_of(y.get()), values_of(x.get()));
    ASSERT_EQ(mp_vector_set(y.get(), MpScalar(7)), 0);
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{7, 7, 7, 7}));
}

TEST(MpVector, OperationsRefuseDifferentLengths)
{
    MpVectorPtr x = vector_of({1, 2, 3});
    MpVectorPtr y = vector_of({5, 6});
    MpScalar s(2);
    EXPECT_EQ(mp_vector_copy(y.get(), x.get()), -1);
    EXPECT_EQ(mp_vector_axpy(s, x.get(), y.get()), -1);
    EXPECT_EQ(mp_vector_xpay(x.get(), s, y.get()), -1);
    EXPECT_EQ(mp_vector_dot(s, x.get(), y.get()), -1);
    // A refused call must leave y as it was, not partly written.
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{5, 6}));
}

TEST(MpRecords, NegativeSizesGiveNullAndEmptyRecordsWork)
{
    EXPECT_EQ(mp_vector_new(-1), nullptr);
    EXPECT_EQ(mp_crs_new(-1, 2, 2), nullptr);
    EXPECT_EQ(mp_crs_new(2, 2, -1), nullptr);
    // Zero is a valid size and gives a real record; null is kept for refusal.
    MpVectorPtr empty(mp_vector_new(0));
    ASSERT_NE(empty, nullptr);
    MpCrsPtr none(mp_crs_new(0, 0, 0));
    ASSERT_NE(none, nullptr);
    // The same empty vector can serve as input and output here because there is no element to read
    // or write.
    EXPECT_EQ(mp_crs_matvec(MpScalar(1), none.get(), empty.get(), MpScalar(0), empty.get()), 0);
    EXPECT_EQ(mp_vector_free(nullptr), 0);
    EXPECT_EQ(mp_crs_free(nullptr), 0);
}

TEST(MpCrs, ProductsWithTheMatrixAndItsTranspose)
{
    MpCrsPtr A = lower_test_matrix();
    MpVectorPtr x = vector_of({1, 2, 3, 4});
    // Whatever y held before, beta 0 clears it.
    MpVectorPtr y = vector_of({1e30, -1e30, 5, 7});
    ASSERT_EQ(mp_crs_matvec(MpScalar(1), A.get(), x.get(), MpScalar(0), y.get()), 0);
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{11, 65, 163, 346}));
    // Fills y with something nonzero again, so that the transposed product also has to prove that
    // beta 0 discards old contents.
    mp_vector_set(y.get(), MpScalar(1000000));
    ASSERT_EQ(mp_crs_tmatvec(MpScalar(1), A.get(), x.get(), MpScalar(0), y.get()), 0);
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{217, 140, 271, 176}));

    // y = 2 A x + 3 y and y = -1 A^T x + 2 y
    y = vector_of({1, 1, 1, 1});
    ASSERT_EQ(mp_crs_matvec(MpScalar(2), A.get(), x.get(), MpScalar(3), y.get()), 0);
    // From y = 1 the first element is 2 * 11 + 3 * 1 = 25. The transposed product then starts from
    // this y: -1 * 217 + 2 * 25 = -167.
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{25, 133, 329, 695}));
    ASSERT_EQ(mp_crs_tmatvec(MpScalar(-1), A.get(), x.get(), MpScalar(2), y.get()), 0);
    EXPECT_EQ(values_of(y.get()), (std::vector<double>{-167, 126, 387, 1214}));
}

TEST(MpCrs, ProductsRefuseMismatchedShapes)
{
    MpCrsPtr A = lower_test_matrix();
    MpCrsPtr wide(mp_crs_new(4, 5, 0));
    // A matrix without entries still needs its order + 1 row starts; all zero means that each row
    // is empty.
    for (int i = 0; i <= 4; ++i) wide->ptr[i] = 0;
    MpVectorPtr four = vector_of({1, 2, 3, 4});
    MpVectorPtr other = vector_of({0, 0, 0, 0});
    MpVectorPtr three = vector_of({1, 2, 3});
    MpScalar one(1), zero;
    // Both functions have the same signature, so one loop covers them. The loop variable hides the
    // helper named product inside the body.
    for (auto product : {mp_crs_matvec, mp_crs_tmatvec}) {
        EXPECT_EQ(product(one, A.get(), three.get(), zero, other.get()), -1);
        EXPECT_EQ(product(one, A.get(), four.get(), zero, three.get()), -1);
        // For the 4 by 5 matrix, A x would need an x of length 5 and A^T x a y of length 5, so
        // vectors of length 4 fit neither product.
        EXPECT_EQ(product(one, wide.get(), four.get(), zero, other.get()), -1);
    }
    EXPECT_EQ(values_of(other.get()), (std::vector<double>{0, 0, 0, 0}));
}

TEST(MpResidualHistory, InitReplacesAndFreeClears)
{
    ASSERT_EQ(mp_init_residual_history(3), 0);
    ASSERT_NE(mp_residual_history, nullptr);
    EXPECT_EQ(mp_residual_history->n, 3);
    // A second init without a free in between has to replace the old history, with the new length
    // and all elements zero.
    ASSERT_EQ(mp_init_residual_history(5), 0);
    EXPECT_EQ(mp_residual_history->n, 5);
    EXPECT_EQ(values_of(mp_residual_history), (std::vector<double>(5, 0)));
    EXPECT_EQ(mp_free_residual_history(), 0);
    EXPECT_EQ(mp_residual_history, nullptr);
    // Runs after the free, so the null checked next shows that a refused init leaves no history
    // behind.
    EXPECT_EQ(mp_init_residual_history(-1), -1);
    EXPECT_EQ(mp_residual_history, nullptr);
}

using SolverFunction = int (*)(const mp_crs *, const mp_vector *, mp_vector *, int, mpf_srcptr,
                               int);

struct SolverCase {
    const char *name;
    SolverFunction solve;
};

const SolverCase kSolvers[] = {{"CG", mp_cg}, {"BiCG", mp_bicg}, {"CGNR", mp_cgnr}};

// Runs each test on every solver in kSolvers. The history is global, so TearDown frees it even
// when an ASSERT has left the test early; otherwise it would carry over into the next test. Tests
// that don't look at residuals leave it null, and the solvers have to cope with that.
class MpSolver : public testing::TestWithParam<SolverCase> {
protected:
    void SetUp() override { mpf_set_d(eps_, 1e-12); }
    void TearDown() override { mp_free_residual_history(); }

    // The result is the iteration that converged, 0 for a zero right-hand side, maxiter + 1 when
    // the limit is used up, and -1 on failure.
    int solve(const mp_crs *A, const mp_vector *b, mp_vector *x, int maxiter, int verbose = 0)
    {
        return GetParam().solve(A, b, x, maxiter, eps_, verbose);
    }

    MpScalar eps_;
};

TEST_P(MpSolver, ConvergesToTheSolutionOfASymmetricSystem)
{
    const int n = 8;
    MpCrsPtr A = laplacian(n);
    MpVectorPtr ones = vector_of(std::vector<double>(n, 1));
    // Building b from a known solution of ones lets the result be checked element by element.
    MpVectorPtr b = product(A.get(), ones.get());
    MpVectorPtr x(mp_vector_new(n));
    const int iterations = solve(A.get(), b.get(), x.get(), 4 * n);
    EXPECT_GE(iterations, 1);
    // Exact arithmetic needs at most n steps; twice that leaves room for rounding.
    EXPECT_LE(iterations, 2 * n);
    // The tolerance is wider than eps because the error in x can exceed the residual by a factor
    // that grows with the condition of the matrix, about 32 here.
    for (double value : values_of(x.get())) EXPECT_NEAR(value, 1.0, 1e-10);
}

// On a small system the solvers end with a residual at the rounding level of
// the precision in force, so four times the bits give a far smaller one.
TEST_P(MpSolver, MoreBitsGiveASmallerFinalResidual)
{
    const mp_bitcnt_t saved = mpf_get_default_prec();
    auto final_residual = [this](mp_bitcnt_t bits) {
        // GNU MP fixes a variable's precision when it is initialised, so this has to come before
        // the matrix, the vectors and the history are created.
        mpf_set_default_prec(bits);
        const int n = 8;
        MpCrsPtr A = laplacian(n);
        MpVectorPtr ones = vector_of(std::vector<double>(n, 1));
        MpVectorPtr b = product(A.get(), ones.get());
        MpVectorPtr x(mp_vector_new(n));
        mp_init_residual_history(4 * n);
        const int iterations = solve(A.get(), b.get(), x.get(), 4 * n);
        EXPECT_GE(iterations, 1);
        EXPECT_LE(iterations, 4 * n);
        // The residual of iteration k sits at k - 1. A result of -1, 0 or maxiter + 1 would index
        // outside the history, so it gives -1.0 instead, which the comparisons after both runs
        // turn into a failure.
        return iterations >= 1 && iterations <= 4 * n
                   ? mpf_get_d(mp_residual_history->data[iterations - 1])
                   : -1.0;
    };
    const double low = final_residual(64);
    const double high = final_residual(256);
    // The default precision belongs to the whole process, and later tests would otherwise run at
    // 256 bits.
    mpf_set_default_prec(saved);
    EXPECT_LE(low, 1e-12);
    EXPECT_GT(high, 0);
    EXPECT_LT(high, low * 1e-30) << "64 bits: " << low << ", 256 bits: " << high;
}

TEST_P(MpSolver, ConvergesInTheFirstIterationOnAScaledIdentity)
{
    MpCrsPtr A = matrix_of(3, {{0, 0, 4}, {1, 1, 4}, {2, 2, 4}});
    MpVectorPtr b = vector_of({4, 8, -12});
    MpVectorPtr x(mp_vector_new(3));
    // One step along the residual is exact for 4 I. CG's step length is 224 / (4 * 224) = 1/4, a
    // power of two, so x = b / 4 carries no rounding and can be compared exactly.
    EXPECT_EQ(solve(A.get(), b.get(), x.get(), 10), 1);
    EXPECT_EQ(values_of(x.get()), (std::vector<double>{1, 2, -3}));
}

TEST_P(MpSolver, WithoutIterationsReturnsOneAndLeavesXZero)
{
    MpCrsPtr A = laplacian(4);
    MpVectorPtr b = vector_of({1, 0, 0, 1});
    MpVectorPtr x(mp_vector_new(4));
    ASSERT_EQ(mp_init_residual_history(4), 0);
    // With maxiter 0 the result 1 means the limit plus one. It equals the value for converging in
    // the first iteration, so a caller has to compare the result with maxiter to tell them apart.
    EXPECT_EQ(solve(A.get(), b.get(), x.get(), 0), 1);
    EXPECT_EQ(values_of(x.get()), (std::vector<double>(4, 0)));
    EXPECT_EQ(values_of(mp_residual_history), (std::vector<double>(4, 0)));
}

TEST_P(MpSolver, HistoryHoldsOneResidualPerIterationAndTheTraceMatches)
{
    const int n = 10;
    MpCrsPtr A = laplacian(n);
    MpVectorPtr b = vector_of(std::vector<double>(n, 1));
    MpVectorPtr x(mp_vector_new(n));
    ASSERT_EQ(mp_init_residual_history(4 * n), 0);
    testing::internal::CaptureStdout();
    const int iterations = solve(A.get(), b.get(), x.get(), 4 * n, 1);
    // Text still in the stdio buffer has to reach the capture before it is read.
    std::fflush(stdout);
    const std::string trace = testing::internal::GetCapturedStdout();
    // At least two iterations are needed for the loop below to see a residual that did not yet
    // stop the solver.
    ASSERT_GE(iterations, 2);
    ASSERT_LE(iterations, 4 * n);

    std::string expected;
    for (int k = 1; k <= iterations; ++k) {
        const mpf_srcptr res = mp_residual_history->data[k - 1];
        if (k < iterations) {
            // Each residual before the last must be above eps, or the solver should have stopped
            // there.
            EXPECT_GT(mpf_cmp(res, eps_), 0) << "iteration " << k;
        }
        char line[64];
        // The F in the format makes GNU MP print an mpf value, in the same form as the solver's
        // trace line, so both texts can be compared as a whole.
        gmp_snprintf(line, sizeof line, "iter: %d, res: %.6Fe\n", k, res);
        expected += line;
    }
    EXPECT_LE(mpf_cmp(mp_residual_history->data[iterations - 1], eps_), 0);
    // Positions past the last iteration still hold the zeros from the init.
    for (int k = iterations; k < mp_residual_history->n; ++k)
        EXPECT_EQ(mpf_sgn(mp_residual_history->data[k]), 0) << "position " << k;
    EXPECT_EQ(trace, expected);
}

TEST_P(MpSolver, ShortHistoryKeepsTheFirstResidualsOnly)
{
    const int n = 10;
    MpCrsPtr A = laplacian(n);
    MpVectorPtr b = vector_of(std::vector<double>(n, 1));
    MpVectorPtr x(mp_vector_new(n));
    ASSERT_EQ(mp_init_residual_history(4 * n), 0);
    const int iterations = solve(A.get(), b.get(), x.get(), 4 * n);
    ASSERT_GT(iterations, 2);
    // Copied out now, because the next init replaces the vector that mp_residual_history points
    // to.
    const std::vector<double> full = values_of(mp_residual_history);

    ASSERT_EQ(mp_init_residual_history(2), 0);
    // x still holds the first solution, so it is cleared before the solve is repeated.
    mp_vector_set(x.get(), MpScalar(0));
    // A history too short for the run must not change the count; residuals beyond its end are
    // dropped.
    EXPECT_EQ(solve(A.get(), b.get(), x.get(), 4 * n), iterations);
    EXPECT_EQ(values_of(mp_residual_history), (std::vector<double>{full[0], full[1]}));
}

TEST_P(MpSolver, RunningOutOfIterationsReturnsMaxiterPlusOne)
{
    MpCrsPtr A = laplacian(12);
    MpVectorPtr b = vector_of(std::vector<double>(12, 1));
    MpVectorPtr x(mp_vector_new(12));
    // For this b exact arithmetic takes six steps, so three are not enough and the result is 3 +
    // 1.
    EXPECT_EQ(solve(A.get(), b.get(), x.get(), 3), 4);
}

TEST_P(MpSolver, ZeroRightHandSideGivesZeroAtOnce)
{
    MpCrsPtr A = laplacian(3);
    // Relies on new vectors starting out as zeros.
    MpVectorPtr b(mp_vector_new(3));
    MpVectorPtr x(mp_vector_new(3));
    EXPECT_EQ(solve(A.get(), b.get(), x.get(), 5), 0);
    EXPECT_EQ(values_of(x.get()), (std::vector<double>(3, 0)));
}

TEST_P(MpSolver, RefusesMismatchedOperandsAndAnUnrepresentableLimit)
{
    MpCrsPtr A = laplacian(3);
    MpCrsPtr wide(mp_crs_new(3, 4, 0));
    for (int i = 0; i <= 3; ++i) wide->ptr[i] = 0;
    MpVectorPtr three = vector_of({1, 1, 1});
    MpVectorPtr four = vector_of({1, 1, 1, 1});
    MpVectorPtr x(mp_vector_new(3));
    EXPECT_EQ(solve(A.get(), four.get(), x.get(), 5), -1);
    EXPECT_EQ(solve(A.get(), three.get(), four.get(), 5), -1);
    EXPECT_EQ(solve(wide.get(), four.get(), four.get(), 5), -1);
    // maxiter + 1 is a possible result and would not fit an int for INT_MAX.
    EXPECT_EQ(solve(A.get(), three.get(), x.get(), INT_MAX), -1);
}

INSTANTIATE_TEST_SUITE_P(Methods, MpSolver, testing::ValuesIn(kSolvers),
                         [](const auto &info) { return std::string(info.param.name); });

// A zero divisor must end the solve with a failure, not a GNU MP trap.
struct BreakdownCase {
    const char *name;
    SolverFunction solve;
    std::vector<Entry> matrix;
    std::vector<double> rhs;
    // May be negative, which no residual can reach, so that the solver goes on past an exact
    // solution.
    double eps;
};

class MpSolverBreakdown : public testing::TestWithParam<BreakdownCase> {};

TEST_P(MpSolverBreakdown, FailsWithAMessage)
{
    const BreakdownCase &c = GetParam();
    const int n = static_cast<int>(c.rhs.size());
    MpCrsPtr A = matrix_of(n, c.matrix);
    MpVectorPtr b = vector_of(c.rhs);
    MpVectorPtr x(mp_vector_new(n));
    MpScalar eps;
    mpf_set_d(eps, c.eps);
    testing::internal::CaptureStderr();
    const int result = c.solve(A.get(), b.get(), x.get(), 10, eps, 0);
    const std::string message = testing::internal::GetCapturedStderr();
    // -1 also reports mismatched operands, so the message is needed to show that a breakdown was
    // the cause.
    EXPECT_EQ(result, -1);
    EXPECT_NE(message.find("breakdown"), std::string::npos) << message;
}

// Swaps the two elements: from b = (1, 0) the first direction p is (1, 0) and A p is (0, 1), so p'
// A p = 0 in the first iteration.
const std::vector<Entry> kSwap = {{0, 1, 1}, {1, 0, 1}};
// The first step solves the system exactly, which leaves r = 0 for the second iteration.
const std::vector<Entry> kIdentity = {{0, 0, 1}, {1, 1, 1}};

INSTANTIATE_TEST_SUITE_P(ZeroDivisors, MpSolverBreakdown,
                         testing::Values(
                             // p' A p = 0 on an indefinite matrix
                             BreakdownCase{"CGCurvature", mp_cg, kSwap, {1, 0}, 1e-12},
                             BreakdownCase{"BiCGCurvature", mp_bicg, kSwap, {1, 0}, 1e-12},
                             // b orthogonal to the range of A: A^T b = 0, so p and A p vanish
                             BreakdownCase{"CGNRSingular", mp_cgnr, {{0, 0, 1}}, {0, 1}, 1e-12},
                             // a negative eps never stops; once r is zero, p and A p vanish
                             BreakdownCase{"CGExactSolution", mp_cg, kIdentity, {1, 0}, -1},
                             BreakdownCase{"CGNRExactSolution", mp_cgnr, kIdentity, {1, 0}, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MpBicg, ExactlyZeroRhoStopsAtThatIteration)
{
    // After one step r = (0, -1) and the shadow residual is zero.
    MpCrsPtr A = matrix_of(2, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}});
    // The first direction is p = (1, 0) with A p = (1, 1) and step 1, so r = (1, 0) - (1, 1) = (0,
    // -1). The shadow residual becomes (1, 0) - A^T (1, 0) = (0, 0), which makes the next rho
    // zero.
    MpVectorPtr b = vector_of({1, 0});
    MpVectorPtr x(mp_vector_new(2));
    MpScalar eps;
    mpf_set_d(eps, 1e-12);
    ASSERT_EQ(mp_init_residual_history(3), 0);
    EXPECT_EQ(mp_bicg(A.get(), b.get(), x.get(), 10, eps, 0), 2);
    EXPECT_EQ(values_of(mp_residual_history), (std::vector<double>{1, 0, 0}));
    // This test does not use the MpSolver fixture, so it has to free the global history itself.
    mp_free_residual_history();
}

} // namespace
