// dgefa_ and dgesl_ in process against LAPACK's dgetrf and dgetrs: the same
// pivot rows where no two candidates tie, and solutions of both A x = b and
// A' x = b with residuals at rounding level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "linpack.h"
#include "velm/lapack_dumb.h"

namespace {

struct System {
    int n;
    std::vector<double> a; // column-major, n x n
    std::vector<double> b;
};

System random_system(int n, unsigned seed)
{
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    System s{n, std::vector<double>(size_t(n) * n), std::vector<double>(size_t(n))};
    for (double &v : s.a) v = uniform(engine);
    for (double &v : s.b) v = uniform(engine);
    return s;
}

// ||b - op(A) x||_inf / (||A||_inf ||x||_inf n eps)
double scaled_residual(const System &s, const std::vector<double> &x, bool transposed)
{
    const int64_t n = s.n;
    double r_max = 0, a_max = 0, x_max = 0;
    for (int64_t i = 0; i < n; ++i) {
        double r = s.b[size_t(i)], row_sum = 0;
        for (int64_t j = 0; j < n; ++j) {
            const double aij = transposed ? s.a[size_t(j + n * i)] : s.a[size_t(i + n * j)];
            r -= aij * x[size_t(j)];
            row_sum += std::fabs(aij);
        }
        r_max = std::max(r_max, std::fabs(r));
        a_max = std::max(a_max, row_sum);
        x_max = std::max(x_max, std::fabs(x[size_t(i)]));
    }
    return r_max / (a_max * x_max * double(n) * 2.220446049250313e-16);
}

std::vector<double> linpack_solve(const System &s, int job, std::vector<int> *pivots)
{
    std::vector<double> lu = s.a, x = s.b;
    std::vector<int> ipvt(size_t(s.n));
    int info = -1;
    dgefa_(lu.data(), &s.n, &s.n, ipvt.data(), &info);
    EXPECT_EQ(info, 0);
    dgesl_(lu.data(), &s.n, &s.n, ipvt.data(), x.data(), &job);
    if (pivots) *pivots = ipvt;
    return x;
}

std::vector<double> lapack_solve(const System &s, int trans, std::vector<int> *pivots)
{
    std::vector<double> lu = s.a, x = s.b;
    std::vector<int32_t> ipiv(size_t(s.n));
    int32_t info = -1;
    call_dgetrf(s.n, s.n, lu.data(), s.n, ipiv.data(), &info);
    EXPECT_EQ(info, 0);
    call_dgetrs(trans, s.n, 1, lu.data(), s.n, ipiv.data(), x.data(), s.n, &info);
    EXPECT_EQ(info, 0);
    if (pivots) pivots->assign(ipiv.begin(), ipiv.end());
    return x;
}

} // namespace

TEST(LinpackRoutines, AgreeWithLapackOnRandomSystems)
{
    for (int n : {1, 2, 3, 10, 57, 200}) {
        for (unsigned seed : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", seed = " << seed);
            const System s = random_system(n, seed * 1000 + unsigned(n));
            std::vector<int> ours, theirs;
            const std::vector<double> x = linpack_solve(s, 0, &ours);
            const std::vector<double> y = lapack_solve(s, 'N', &theirs);
            // Continuous random entries: ties between pivot candidates do not occur.
            EXPECT_EQ(ours, theirs);
            EXPECT_LT(scaled_residual(s, x, false), 10.0);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(x[size_t(i)], y[size_t(i)], 1e-9 * (1 + std::fabs(y[size_t(i)]))) << i;

            const std::vector<double> xt = linpack_solve(s, 1, nullptr);
            const std::vector<double> yt = lapack_solve(s, 'T', nullptr);
            EXPECT_LT(scaled_residual(s, xt, true), 10.0);
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(xt[size_t(i)], yt[size_t(i)], 1e-9 * (1 + std::fabs(yt[size_t(i)])))
                    << i;
        }
    }
}

// The largest magnitude wins, sign ignored; the first zero pivot is the info.
TEST(LinpackRoutines, PivotsAndZeroPivots)
{
    // Column 1 is (1, -3, 2): row 2 is the pivot.
    std::vector<double> a = {1, -3, 2, 2, 1, 0, 0, 1, 4};
    std::vector<int> ipvt(3);
    int n = 3, info = -1;
    dgefa_(a.data(), &n, &n, ipvt.data(), &info);
    EXPECT_EQ(info, 0);
    EXPECT_EQ(ipvt[0], 2);
    EXPECT_EQ(ipvt[2], 3);

    struct Case {
        std::vector<double> a; // column-major 2 x 2
        int info;
    } cases[] = {
        {{0, 0, 1, 1}, 1}, // zero first column
        {{1, 1, 2, 2}, 2}, // equal rows: the last pivot is zero
        {{0, 1, 1, 0}, 0}, // the permutation needs only the interchange
    };
    for (Case &c : cases) {
        int two = 2;
        dgefa_(c.a.data(), &two, &two, ipvt.data(), &info);
        EXPECT_EQ(info, c.info);
    }
}

// A leading dimension larger than the order: the rows beyond n are neither
// read nor written.
TEST(LinpackRoutines, LeadingDimensionBeyondTheOrder)
{
    const System s = random_system(5, 7);
    const int lda = 8, n = 5, job = 0;
    std::vector<double> padded(size_t(lda) * n, 99.0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) padded[size_t(i + lda * j)] = s.a[size_t(i + n * j)];
    std::vector<int> ipvt(5, 0);
    int info = -1;
    std::vector<double> x = s.b;
    dgefa_(padded.data(), &lda, &n, ipvt.data(), &info);
    dgesl_(padded.data(), &lda, &n, ipvt.data(), x.data(), &job);
    for (int j = 0; j < n; ++j)
        for (int i = n; i < lda; ++i) EXPECT_EQ(padded[size_t(i + lda * j)], 99.0);
    EXPECT_LT(scaled_residual(s, x, false), 10.0);
}
