/*
 * Runs small systems, band solves, products and singular value decompositions through the call_
 * wrappers of BLAS and LAPACK routines and compares the results with values worked out by hand.
 * Arrays are column-major; sizes and real scalars go by value, while the complex alpha and beta go
 * by address. A factorisation overwrites its matrix and fills the pivots, and the later solve or
 * estimate reads what it left there, so these calls must keep their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "velm/lapack_dumb.h"

namespace {

using zc = std::complex<double>;
using cf = std::complex<float>;

// A = [4 1; 2 3], b = A * (1, 2) = (6, 8).
TEST(CallWrappers, GeneralLuSolvesInEveryPrecision)
{
    // No successful call leaves info at -7, so the first check also shows that the wrapper passes
    // the routine's status back. Every factorisation below refills ipiv before its solve reads it.
    int32_t ipiv[2], info = -7;
    {
        double a[4] = {4, 2, 1, 3}, b[2] = {6, 8};
        call_dgetrf(2, 2, a, 2, ipiv, &info);
        ASSERT_EQ(info, 0);
        call_dgetrs('N', 2, 1, a, 2, ipiv, b, 2, &info);
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(b[0], 1, 1e-14);
        EXPECT_NEAR(b[1], 2, 1e-14);
    }
    {
        float a[4] = {4, 2, 1, 3}, b[2] = {6, 8};
        call_sgetrf(2, 2, a, 2, ipiv, &info);
        call_sgetrs('N', 2, 1, a, 2, ipiv, b, 2, &info);
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(b[0], 1, 1e-6);
        EXPECT_NEAR(b[1], 2, 1e-6);
    }
    {
        // A = i * [4 1; 2 3], x = (1, 2i): b = i * (4 + 2i, 2 + 6i).
        zc a[4] = {zc(0, 4), zc(0, 2), zc(0, 1), zc(0, 3)};
        // Multiplied out, b is (-2 + 4i, -6 + 2i). The purely imaginary matrix and the complex
        // solution show a wrapper that mixes up real and imaginary parts.
        zc b[2] = {zc(0, 1) * zc(4, 2), zc(0, 1) * zc(2, 6)};
        call_zgetrf(2, 2, a, 2, ipiv, &info);
        call_zgetrs('N', 2, 1, a, 2, ipiv, b, 2, &info);
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(std::abs(b[0] - zc(1, 0)), 0, 1e-14);
        EXPECT_NEAR(std::abs(b[1] - zc(0, 2)), 0, 1e-14);
    }
    {
        cf a[4] = {cf(4, 0), cf(2, 0), cf(1, 0), cf(3, 0)};
        cf b[2] = {cf(6, 3), cf(8, 4)};
        call_cgetrf(2, 2, a, 2, ipiv, &info);
        call_cgetrs('N', 2, 1, a, 2, ipiv, b, 2, &info);
        ASSERT_EQ(info, 0);
        EXPECT_NEAR(std::abs(b[0] - cf(1, 0.5f)), 0, 1e-6);
        EXPECT_NEAR(std::abs(b[1] - cf(2, 1)), 0, 1e-6);
    }
}

// The 1-norm condition estimate of diag(1, 4) is exactly 1/4.
TEST(CallWrappers, ConditionEstimatesPassAnormByValue)
{
    int32_t ipiv[2], iwork[2], info;
    // The norm is 4 and the norm of the inverse is 1, so rcond is 1 / (4 * 1). The caller supplies
    // the norm of the unfactored matrix, because dgetrf has already overwritten a.
    double a[4] = {1, 0, 0, 4}, work[8], rcond = 0;
    call_dgetrf(2, 2, a, 2, ipiv, &info);
    call_dgecon('1', 2, a, 2, 4.0, &rcond, work, iwork, &info);
    ASSERT_EQ(info, 0);
    EXPECT_DOUBLE_EQ(rcond, 0.25);

    cf c[4] = {cf(1, 0), cf(0, 0), cf(0, 0), cf(0, 4)};
    cf cwork[4];
    float rwork[4], crcond = 0;
    call_cgetrf(2, 2, c, 2, ipiv, &info);
    call_cgecon('1', 2, c, 2, 4.0f, &crcond, cwork, rwork, &info);
    ASSERT_EQ(info, 0);
    EXPECT_FLOAT_EQ(crcond, 0.25f);
}

// Tridiagonal [2 -1; -1 2 -1; -1 2] (kl = ku = 1) in band layout with the
// factorisation's extra kl rows, solved for x = (1, 1, 1).
TEST(CallWrappers, BandFactorSolveAndProduct)
{
    const int32_t n = 3, kl = 1, ku = 1, ld = kl + ku + 1, ldab = 2 * kl + ku + 1;
    // Element (i, j) stands in row ku + i - j of column j, so the columns are (0, 2, -1), (-1, 2,
    // -1) and (-1, 2, 0). The two zeros lie outside the matrix.
    const double band[ld * n] = {0, 2, -1, -1, 2, -1, -1, 2, 0};
    const double ones[n] = {1, 1, 1};
    double b[n] = {};
    call_dgbmv('N', n, n, kl, ku, 1.0, band, ld, ones, 1, 0.0, b, 1);
    EXPECT_EQ(b[0], 1);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[2], 1);

    double ab[ldab * n] = {};
    // Pivoting can fill in kl more superdiagonals, so dgbtrf wants that many free rows on top. The
    // middle diagonal element moves from band[4] to ab[6].
    for (int j = 0; j < n; ++j)
        for (int s = 0; s < ld; ++s) ab[j * ldab + kl + s] = band[j * ld + s];
    int32_t ipiv[n], info = -1;
    call_dgbtrf(n, n, kl, ku, ab, ldab, ipiv, &info);
    ASSERT_EQ(info, 0);
    double rcond = 0, work[3 * n];
    int32_t iwork[n];
    // The middle column gives the norm 1 + 2 + 1 = 4, and the inverse has norm 2, so the true
    // value is 1/8, just above the bound checked.
    call_dgbcon('1', n, kl, ku, ab, ldab, ipiv, 4.0, &rcond, work, iwork, &info);
    ASSERT_EQ(info, 0);
    EXPECT_GT(rcond, 0.1);
    call_dgbtrs('N', n, kl, ku, 1, ab, ldab, ipiv, b, n, &info);
    ASSERT_EQ(info, 0);
    for (double x : b) EXPECT_NEAR(x, 1, 1e-14);

    const zc alpha(0, 1), beta(0, 0);
    zc zband[ld * n], zb[n];
    const zc zones[n] = {1, 1, 1};
    for (int k = 0; k < ld * n; ++k) zband[k] = band[k];
    call_zgbmv('N', n, n, kl, ku, &alpha, zband, ld, zones, 1, &beta, zb, 1);
    EXPECT_EQ(zb[0], zc(0, 1));
    EXPECT_EQ(zb[1], zc(0, 0));
}

TEST(CallWrappers, ProductsDotsAndSingularValues)
{
    const float x[3] = {1, 2, 3}, y[3] = {4, 5, 6};
    EXPECT_EQ(call_sdot(3, x, 1, y, 1), 32.0f);
    const double dx[3] = {1, 2, 3};
    EXPECT_EQ(call_ddot(3, dx, 1, dx, 1), 14.0);

    const double a[4] = {1, 3, 2, 4}; // [1 2; 3 4]
    double out[2] = {1, 1};
    // The transpose times (1, 2) is (7, 10), using only the first two elements of dx. Starting out
    // at 1 makes the beta term visible: 2 * 7 + 1 = 15 and 2 * 10 + 1 = 21.
    call_dgemv('T', 2, 2, 2.0, a, 2, dx, 1, 1.0, out, 1);
    EXPECT_EQ(out[0], 1 + 2 * (1 + 6));
    EXPECT_EQ(out[1], 1 + 2 * (2 + 8));

    const zc alpha(1, 0), beta(0, 0), za[4] = {1, 3, 2, 4}, zx[2] = {zc(0, 1), 1};
    zc zy[2];
    call_zgemv('N', 2, 2, &alpha, za, 2, zx, 1, &beta, zy, 1);
    EXPECT_EQ(zy[0], zc(2, 1));
    EXPECT_EQ(zy[1], zc(4, 3));

    double s_[2], u[4], vt[4], work[64];
    // Singular values are non-negative and come in descending order, so diag(3, -2) yields 3 and
    // 2.
    double m[4] = {3, 0, 0, -2};
    int32_t info = -1;
    call_dgesvd('A', 'A', 2, 2, m, 2, s_, u, 2, vt, 2, work, 64, &info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(s_[0], 3, 1e-14);
    EXPECT_NEAR(s_[1], 2, 1e-14);

    zc zm[4] = {zc(0, 3), 0, 0, 1}, zu[4], zvt[4], zwork[64];
    double rwork[10];
    call_zgesvd('A', 'A', 2, 2, zm, 2, s_, zu, 2, zvt, 2, zwork, 64, rwork, &info);
    ASSERT_EQ(info, 0);
    EXPECT_NEAR(s_[0], 3, 1e-14);
    EXPECT_NEAR(s_[1], 1, 1e-14);
}

// An illegal argument reaches the server's xerbla_, which reports it; the
// routine returns with a negative info and the process goes on.
TEST(CallWrappers, IllegalArgumentFailsTheCallOnly)
{
    double a[1] = {1};
    int32_t ipiv[1], info = 0;
    testing::internal::CaptureStderr();
    call_dgetrf(-1, 1, a, 1, ipiv, &info);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(info, -1);
    EXPECT_NE(err.find("xerbla: on entry to DGETRF"), std::string::npos) << err;

    double b[1] = {1};
    // 'Q' is no valid transpose option, and as the first argument it gives -1 again.
    call_dgetrs('Q', 1, 1, a, 1, ipiv, b, 1, &info);
    EXPECT_EQ(info, -1);
}

} // namespace
