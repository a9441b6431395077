// The BLAS and LAPACK routines densekit calls, chosen by element type: one
// name per operation over float, double, complex and double complex.
#pragma once

#include <complex>
#include <cstdint>
#include <type_traits>

#include "velm/lapack_dumb.h"
#include "velm/object_header.h"

namespace densekit {

// Declared without a body, so using an element type outside the four specialisations stops at
// compile time.
template <class T> struct lapack;

// real is the type of norms, singular values and rcond. Matrices are column-major and packed, so
// the leading dimension passed on is always the row count.
template <> struct lapack<float> {
    using real = float;
    // Overwrites a with the factors L and U and fills n pivots. getrs and gecon expect that
    // result, not the original matrix.
    static void getrf(int32_t n, float *a, int32_t *ipiv, int32_t *info)
    {
        call_sgetrf(n, n, a, n, ipiv, info);
    }
    // 'N' solves with A itself, not its transpose, for a single right-hand side; b holds the
    // solution afterwards.
    static void getrs(int32_t n, const float *a, const int32_t *ipiv, float *b, int32_t *info)
    {
        call_sgetrs('N', n, 1, a, n, ipiv, b, n, info);
    }
    // work: 4n reals; second: n int32 (iwork).
    static void gecon(int32_t n, const float *a, real anorm, real *rcond, void *work, void *second,
                      int32_t *info)
    {
        // '1' selects the 1-norm, so anorm must be the largest column sum of the matrix as it was
        // before getrf.
        call_sgecon('1', n, a, n, anorm, rcond, static_cast<float *>(work),
                    static_cast<int32_t *>(second), info);
    }
    // 'A' asks for all columns of U (m x m) and all rows of VT (n x n), so both arrays must have
    // full size. The unnamed parameter keeps the signature equal to the complex versions, which
    // need rwork there.
    static void gesvd(int32_t m, int32_t n, float *a, real *s, float *u, float *vt, float *work,
                      int32_t lwork, real *, int32_t *info)
    {
        call_sgesvd('A', 'A', m, n, a, m, s, u, m, vt, n, work, lwork, info);
    }
};

template <> struct lapack<double> {
    using real = double;
    static void getrf(int32_t n, double *a, int32_t *ipiv, int32_t *info)
    {
        call_dgetrf(n, n, a, n, ipiv, info);
    }
    static void getrs(int32_t n, const double *a, const int32_t *ipiv, double *b, int32_t *info)
    {
        call_dgetrs('N', n, 1, a, n, ipiv, b, n, info);
    }
    // Workspace as for float: for n = 10, 40 doubles in work and 10 int32_t in second.
    static void gecon(int32_t n, const double *a, real anorm, real *rcond, void *work, void *second,
                      int32_t *info)
    {
        call_dgecon('1', n, a, n, anorm, rcond, static_cast<double *>(work),
                    static_cast<int32_t *>(second), info);
    }
    static void gesvd(int32_t m, int32_t n, double *a, real *s, double *u, double *vt, double *work,
                      int32_t lwork, real *, int32_t *info)
    {
        call_dgesvd('A', 'A', m, n, a, m, s, u, m, vt, n, work, lwork, info);
    }
};

// Here T and real differ: matrices are complex, while norms and singular values are float.
template <> struct lapack<std::complex<float>> {
    using real = float;
    using T = std::complex<float>;
    static void getrf(int32_t n, T *a, int32_t *ipiv, int32_t *info)
    {
        call_cgetrf(n, n, a, n, ipiv, info);
    }
    // 'N' means neither transposed nor conjugated.
    static void getrs(int32_t n, const T *a, const int32_t *ipiv, T *b, int32_t *info)
    {
        call_cgetrs('N', n, 1, a, n, ipiv, b, n, info);
    }
    // work: 2n complex values; second: 2n reals (rwork).
    static void gecon(int32_t n, const T *a, real anorm, real *rcond, void *work, void *second,
                      int32_t *info)
    {
        call_cgecon('1', n, a, n, anorm, rcond, work, static_cast<float *>(second), info);
    }
    // rwork is used here; svd_of supplies 5 * min(m, n) reals. The array vt receives V already
    // conjugate-transposed, which is why the caller flips it afterwards.
    static void gesvd(int32_t m, int32_t n, T *a, real *s, T *u, T *vt, T *work, int32_t lwork,
                      real *rwork, int32_t *info)
    {
        call_cgesvd('A', 'A', m, n, a, m, s, u, m, vt, n, work, lwork, rwork, info);
    }
};

template <> struct lapack<std::complex<double>> {
    using real = double;
    using T = std::complex<double>;
    static void getrf(int32_t n, T *a, int32_t *ipiv, int32_t *info)
    {
        call_zgetrf(n, n, a, n, ipiv, info);
    }
    static void getrs(int32_t n, const T *a, const int32_t *ipiv, T *b, int32_t *info)
    {
        call_zgetrs('N', n, 1, a, n, ipiv, b, n, info);
    }
    // For n = 10, work holds 20 complex values and second 20 doubles.
    static void gecon(int32_t n, const T *a, real anorm, real *rcond, void *work, void *second,
                      int32_t *info)
    {
        call_zgecon('1', n, a, n, anorm, rcond, work, static_cast<double *>(second), info);
    }
    // As in the other versions, a is destroyed, and lwork = -1 only asks for the workspace size.
    static void gesvd(int32_t m, int32_t n, T *a, real *s, T *u, T *vt, T *work, int32_t lwork,
                      real *rwork, int32_t *info)
    {
        call_zgesvd('A', 'A', m, n, a, m, s, u, m, vt, n, work, lwork, rwork, info);
    }
};

// Calls fn(tag) with the element type of one of the four LAPACK precisions;
// fallback for int, long and unknown codes.
template <class R, class F> R with_lapack_type(int precision, R fallback, F &&fn)
{
    // The tag carries just a type and no value; callers recover it with decltype(tag)::type. fn is
    // compiled for all four types, so its body must be valid for each, and its result must convert
    // to the type of fallback.
    switch (precision) {
    case VELM_PREC_FLOAT: return fn(std::type_identity<float>{});
    case VELM_PREC_DOUBLE: return fn(std::type_identity<double>{});
    case VELM_PREC_COMPLEX: return fn(std::type_identity<std::complex<float>>{});
    case VELM_PREC_DOUBLE_COMPLEX: return fn(std::type_identity<std::complex<double>>{});
    default: return fallback;
    }
}

} // namespace densekit
