// The kit's conjugate gradient and Gauss-Seidel solvers.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ovi_kit.h"
#include "stored_formats.h"

namespace {

// The 2-D five-point Laplacian on a side-by-side grid: SPD of order side^2.
DenseMatrix poisson(int side)
{
    // The order is side^2, so there are side^4 entries: 1296 for side 6. The cast comes first so
    // that the product is formed in size_t and not in int.
    DenseMatrix A{side * side, std::vector<double>(static_cast<size_t>(side) * side * side * side)};
    auto set = [&](int i, int j, double v) { A.entries[static_cast<size_t>(i) * A.n + j] = v; };
    for (int gy = 0; gy < side; ++gy)
        for (int gx = 0; gx < side; ++gx) {
            const int i = gy * side + gx;
            set(i, i, 4.0);
            // Neighbours beyond the edge are left out. Without this check, point 4 of a grid of
            // side 4 would be coupled to point 3, the far end of the row before.
            if (gx > 0) set(i, i - 1, -1.0);
            if (gx < side - 1) set(i, i + 1, -1.0);
            if (gy > 0) set(i, i - side, -1.0);
            if (gy < side - 1) set(i, i + side, -1.0);
        }
    return A;
}

// ||b - Ax|| / ||b||, taken from the dense entries so that it does not rely on the kit's own
// products. b must not be all zeros, or this is 0/0.
double relative_residual(const DenseMatrix &A, const std::vector<double> &b,
                         const std::vector<double> &x)
{
    double rr = 0.0, bb = 0.0;
    for (int i = 0; i < A.n; ++i) {
        double r = b[i];
        for (int j = 0; j < A.n; ++j) r -= A.at(i, j) * x[j];
        rr += r * r;
        bb += b[i] * b[i];
    }
    return std::sqrt(rr / bb);
}

std::vector<double> right_hand_side(int n)
{
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::cos(0.3 * i) + 0.5;
    return b;
}

// Returns the number of lines if they are all trace lines numbered 1, 2, 3 and so on, and -1 at
// the first that is not. Empty output gives 0.
int count_trace_lines(const std::string &out)
{
    std::istringstream lines(out);
    const std::regex trace(R"(iter: +(\d+)  residual = -?[0-9.]+e[-+]\d+)");
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        // stoi runs only once the line has matched, so m[1] is sure to be digits.
        if (!std::regex_match(line, m, trace) || std::stoi(m[1]) != count + 1) return -1;
        ++count;
    }
    return count;
}

class CgFormats : public testing::TestWithParam<int> {};

TEST_P(CgFormats, SolvesSpdSystemToTolerance)
{
    const DenseMatrix A = poisson(6);
    StoredMatrix stored;
    // Both boundary lists must end at 36, the order of poisson(6), and change with the grid.
    store(A, GetParam(), {{0, 5, 17, 36}, {0, 12, 30, 36}}, stored);
    const int n = A.n;
    const std::vector<double> b = right_hand_side(n);
    // x is the starting guess on entry and the solution on return; the work space is four vectors
    // of length n.
    std::vector<double> x(n, 0.0), work(4 * n);
    const double rparam[] = {1e-10};
    // The first element goes in as the iteration limit and comes back as the number of iterations
    // done; the third turns the trace on.
    int iparam[] = {n, 0, 0};
    EXPECT_EQ(ovi_cg(b.data(), x.data(), work.data(), rparam, iparam, &stored.record),
              OVI_CONVERGED);
    EXPECT_GE(iparam[0], 1);
    EXPECT_LE(iparam[0], n);
    // Ten times the tolerance, which leaves room for rounding between the solver's residual and
    // this one, computed afresh.
    EXPECT_LE(relative_residual(A, b, x), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Formats, CgFormats,
                         testing::Values(OVI_DNS, OVI_CRS, OVI_CCS, OVI_MSR, OVI_DIA, OVI_ELL,
                                         OVI_JDS, OVI_VBR),
                         [](const testing::TestParamInfo<int> &info) {
                             return format_name(info.param);
                         });

// A system of order 16, ready to solve. solve() changes x and iparam[0], so a second call starts
// from the first one's solution, with its iteration count as the limit unless the test sets both
// again.
struct CgSystem {
    DenseMatrix A = poisson(4);
    StoredMatrix stored;
    std::vector<double> b = right_hand_side(16);
    std::vector<double> x = std::vector<double>(16, 0.0);
    std::vector<double> work = std::vector<double>(64);
    double rparam[1] = {1e-10};
    int iparam[3] = {16, 0, 0};
    CgSystem() { store(A, OVI_CRS, {}, stored); }
    int solve() { return ovi_cg(b.data(), x.data(), work.data(), rparam, iparam, &stored.record); }
};

TEST(Cg, TracePrintsOneNumberedLinePerIteration)
{
    CgSystem s;
    s.iparam[2] = 1;
    testing::internal::CaptureStdout();
    const int status = s.solve();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, OVI_CONVERGED);
    EXPECT_EQ(count_trace_lines(out), s.iparam[0]) << out;
}

TEST(Cg, GoodStartReturnsAtOnceLeavingCountAndSolution)
{
    CgSystem s;
    ASSERT_EQ(s.solve(), OVI_CONVERGED);
    const std::vector<double> solution = s.x;
    // A marker: a solver that iterated would put its own count here and, with the trace on, print
    // a line.
    s.iparam[0] = 77;
    s.rparam[0] = 1e-6; // absolute: the converged x is well within it
    testing::internal::CaptureStdout();
    s.iparam[2] = 1;
    EXPECT_EQ(s.solve(), OVI_CONVERGED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(s.iparam[0], 77);
    EXPECT_EQ(s.x, solution);
}

TEST(Cg, NonZeroStartIsContinued)
{
    CgSystem s;
    // The first residual is now b - Ax and not b. A solver that took the start for zero would end
    // at a wrong x, which the residual check below shows.
    s.x.assign(16, 1.0);
    EXPECT_EQ(s.solve(), OVI_CONVERGED);
    EXPECT_LE(relative_residual(s.A, s.b, s.x), 1e-9);
}

TEST(Cg, ZeroIterationLimitReturnsNotConvergedUntouched)
{
    CgSystem s;
    s.iparam[0] = 0;
    // The zero start is not good enough to be accepted at once, and no iteration is allowed to
    // improve it.
    EXPECT_EQ(s.solve(), OVI_MAXITER);
    EXPECT_EQ(s.x, std::vector<double>(16, 0.0));
    EXPECT_EQ(s.iparam[0], 0);
}

TEST(Cg, ZeroRightHandSideNeverConverges)
{
    CgSystem s; // 0/0 step length: the residual is not a number
    s.b.assign(16, 0.0);
    s.iparam[2] = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.solve(), OVI_MAXITER);
    EXPECT_EQ(count_trace_lines(testing::internal::GetCapturedStdout()), -1); // "nan" lines
    // A residual that is not a number never passes the tolerance test, so the count reaches the
    // limit.
    EXPECT_EQ(s.iparam[0], 16);
}

// The Gauss-Seidel matrix is column-major: a(i, j) = values[i + n*j].
struct GsSystem {
    // Must stay ahead of x and work: members are initialised in the order of declaration, and
    // those two take their size from n.
    int n;
    std::vector<double> column_major;
    std::vector<double> b;
    std::vector<double> x = std::vector<double>(n, 0.0);
    std::vector<double> work = std::vector<double>(n);
    double rparam[1] = {1e-10};
    int iparam[3] = {100, 0, 0};
    // The record only points into column_major, so it must not outlive this object. solve() builds
    // it anew, and so sees changes a test made to the entries.
    ovi_matrix record()
    {
        ovi_matrix A{};
        // The kit's products read a DNS array row by row; ovi_gs reads the same format column by
        // column.
        A.format = OVI_DNS;
        A.n = n;
        A.values = column_major.data();
        return A;
    }
    int solve()
    {
        const ovi_matrix A = record();
        return ovi_gs(b.data(), x.data(), work.data(), rparam, iparam, &A);
    }
    double residual() const
    {
        double rr = 0.0, bb = 0.0;
        for (int i = 0; i < n; ++i) {
            double r = b[i];
            for (int j = 0; j < n; ++j) r -= column_major[i + n * j] * x[j];
            rr += r * r;
            bb += b[i] * b[i];
        }
        return std::sqrt(rr / bb);
    }
};

// Non-symmetric and diagonally dominant: column-major storage of
//   [ 4 -1  1 ]
//   [ 2  5 -1 ]
//   [ 0  1  3 ]
GsSystem dominant_3x3()
{
    // Each element of b is the sum of its row (4 - 1 + 1 = 4, 2 + 5 - 1 = 6, 0 + 1 + 3 = 4), so
    // the exact solution is all ones. The members after b keep their defaults.
    return {3, {4, 2, 0, -1, 5, 1, 1, -1, 3}, {4, 6, 4}};
}

TEST(Gs, SolvesDiagonallyDominantSystem)
{
    GsSystem s = dominant_3x3();
    s.iparam[2] = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(s.solve(), OVI_CONVERGED);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LE(s.residual(), 1e-10);
    // One sweep cannot be enough: from zero, in the order 0, 1, 2, it gives 1, then (6 - 2) / 5 =
    // 0.8, then (4 - 0.8) / 3, about 1.07.
    EXPECT_GE(s.iparam[0], 2);
    EXPECT_LT(s.iparam[0], 100);
    EXPECT_EQ(count_trace_lines(out), s.iparam[0]) << out;
    // Exact solution of the row-major reading above.
    EXPECT_NEAR(s.x[0], 1.0, 1e-9);
    EXPECT_NEAR(s.x[1], 1.0, 1e-9);
    EXPECT_NEAR(s.x[2], 1.0, 1e-9);
}

TEST(Gs, ZeroRightHandSideNeverConverges)
{
    GsSystem s = dominant_3x3();
    s.b.assign(3, 0.0);
    EXPECT_EQ(s.solve(), OVI_MAXITER);
    EXPECT_EQ(s.iparam[0], 100);
}

TEST(Gs, ZeroOnTheDiagonalNeverConverges)
{
    GsSystem s = dominant_3x3();
    // Index 1 + 3 * 1 = 4. Gauss-Seidel divides each row by its diagonal entry, so x[1] is no
    // longer finite after the first sweep and the tolerance is never met.
    s.column_major[4] = 0.0; // a(1, 1)
    EXPECT_EQ(s.solve(), OVI_MAXITER);
}

TEST(Gs, ZeroSweepLimitReturnsNotConvergedUntouched)
{
    GsSystem s = dominant_3x3();
    // The limit has to be tested before the first sweep, or x would move away from its zeros.
    s.iparam[0] = 0;
    EXPECT_EQ(s.solve(), OVI_MAXITER);
    EXPECT_EQ(s.x, std::vector<double>(3, 0.0));
}

} // namespace
