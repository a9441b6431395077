// Matrix products of the float and complex precisions through BLAS (the
// Fortran interface: every argument by reference, one hidden length for each
// CHARACTER argument). Callers pass extents of at least 1.
#pragma once

#include <complex>
#include <cstddef>
#include <type_traits>

#include "blas_threads.h"
#include "velm/fortran_blas.h"

namespace arith::blas {

template <class T>
inline constexpr bool available =
    std::is_same_v<T, float> || std::is_same_v<T, double> ||
    std::is_same_v<T, std::complex<float>> || std::is_same_v<T, std::complex<double>>;

// Real operations per element operation, for the thread count of a call.
template <class T> inline constexpr double real_ops = std::is_floating_point_v<T> ? 1.0 : 4.0;

// c (m x n) = a (m x k) * b (k x n), column-major with leading dimensions m, k, m.
template <class T> void gemm(int m, int n, int k, const T *a, const T *b, T *c)
{
    const T one(1), zero(0);
    const int lda = m, ldb = k, ldc = m;
    velm::fit_blas_threads(real_ops<T> * 2.0 * m * n * k);
    if constexpr (std::is_same_v<T, float>)
        sgemm_("N", "N", &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);
    else if constexpr (std::is_same_v<T, double>)
        dgemm_("N", "N", &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);
    else if constexpr (std::is_same_v<T, std::complex<float>>)
        cgemm_("N", "N", &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);
    else
        zgemm_("N", "N", &m, &n, &k, &one, a, &lda, b, &ldb, &zero, c, &ldc, 1, 1);
}

// y = op(a) * x with a an m x n column-major matrix; op is "N" (y has m
// elements) or "T" (plain transpose, no conjugation; y has n elements).
template <class T> void gemv(const char *op, int m, int n, const T *a, const T *x, T *y)
{
    const T one(1), zero(0);
    const int lda = m, inc = 1;
    velm::fit_blas_threads(real_ops<T> * 2.0 * m * n);
    if constexpr (std::is_same_v<T, float>)
        sgemv_(op, &m, &n, &one, a, &lda, x, &inc, &zero, y, &inc, 1);
    else if constexpr (std::is_same_v<T, double>)
        dgemv_(op, &m, &n, &one, a, &lda, x, &inc, &zero, y, &inc, 1);
    else if constexpr (std::is_same_v<T, std::complex<float>>)
        cgemv_(op, &m, &n, &one, a, &lda, x, &inc, &zero, y, &inc, 1);
    else
        zgemv_(op, &m, &n, &one, a, &lda, x, &inc, &zero, y, &inc, 1);
}

} // namespace arith::blas
