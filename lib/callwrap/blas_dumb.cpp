// BLAS by value: each wrapper hands its value arguments to the Fortran
// routine by address (velm/fortran_blas.h declares the routines).
#include <cstddef>

#include "call_work.h"
#include "velm/blas_dumb.h"
#include "velm/fortran_blas.h"

using fint = int32_t;

namespace {
// Goes by value, unlike the other arguments, after the regular list of ?gemv and ?gbmv: gfortran
// appends one size_t length per CHARACTER argument, and the transpose flag is a single char with
// no terminating zero.
constexpr size_t one_char = 1;
}

extern "C" {

// n, incx and incy are this call's own copies, so their addresses hold until scopy_ returns.
// Elements moved stand in for operations, one each: n = 1000 counts 1000 here and 4000 in
// call_ccopy. With n <= 0 nothing is copied.
void call_scopy(fint n, const float *x, fint incx, float *y, fint incy)
{
    callwork::fit('s', n);
    scopy_(&n, x, &incx, y, &incy);
}
void call_dcopy(fint n, const double *x, fint incx, double *y, fint incy)
{
    callwork::fit('d', n);
    dcopy_(&n, x, &incx, y, &incy);
}
void call_ccopy(fint n, const void *x, fint incx, void *y, fint incy)
{
    callwork::fit('c', n);
    ccopy_(&n, x, &incx, y, &incy);
}
void call_zcopy(fint n, const void *x, fint incx, void *y, fint incy)
{
    callwork::fit('z', n);
    zcopy_(&n, x, &incx, y, &incy);
}

// A multiply and an add per element. The 2.0 comes first so that the product is formed in double:
// n = 1500000000 gives 3e9, which int32 cannot hold.
void call_saxpy(fint n, float alpha, const float *x, fint incx, float *y, fint incy)
{
    callwork::fit('s', 2.0 * n);
    saxpy_(&n, &alpha, x, &incx, y, &incy);
}
void call_daxpy(fint n, double alpha, const double *x, fint incx, double *y, fint incy)
{
    callwork::fit('d', 2.0 * n);
    daxpy_(&n, &alpha, x, &incx, y, &incy);
}
// alpha already points at the complex value, so it goes on as it is; &alpha would hand over the
// address of the pointer.
void call_caxpy(fint n, const void *alpha, const void *x, fint incx, void *y, fint incy)
{
    callwork::fit('c', 2.0 * n);
    caxpy_(&n, alpha, x, &incx, y, &incy);
}
void call_zaxpy(fint n, const void *alpha, const void *x, fint incx, void *y, fint incy)
{
    callwork::fit('z', 2.0 * n);
    zaxpy_(&n, alpha, x, &incx, y, &incy);
}

// Two operations per matrix element, multiplied left to right in double: m = n = 50000 gives 5e9.
// The flag is copied into a char of its own because sgemv_ reads one byte at the address, and the
// low byte of an int does not come first on every machine.
void call_sgemv(int trans, fint m, fint n, float alpha, const float *a, fint lda, const float *x,
                fint incx, float beta, float *y, fint incy)
{
    callwork::fit('s', 2.0 * m * n);
    const char t = (char)trans;
    sgemv_(&t, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, one_char);
}
void call_dgemv(int trans, fint m, fint n, double alpha, const double *a, fint lda, const double *x,
                fint incx, double beta, double *y, fint incy)
{
    callwork::fit('d', 2.0 * m * n);
    const char t = (char)trans;
    dgemv_(&t, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, one_char);
}
// fit multiplies by four for 'c': a 1000 x 1000 product counts 8e6, against 2e6 in call_sgemv.
void call_cgemv(int trans, fint m, fint n, const void *alpha, const void *a, fint lda,
                const void *x, fint incx, const void *beta, void *y, fint incy)
{
    callwork::fit('c', 2.0 * m * n);
    const char t = (char)trans;
    cgemv_(&t, &m, &n, alpha, a, &lda, x, &incx, beta, y, &incy, one_char);
}
void call_zgemv(int trans, fint m, fint n, const void *alpha, const void *a, fint lda,
                const void *x, fint incx, const void *beta, void *y, fint incy)
{
    callwork::fit('z', 2.0 * m * n);
    const char t = (char)trans;
    zgemv_(&t, &m, &n, alpha, a, &lda, x, &incx, beta, y, &incy, one_char);
}

// Work follows the stored band, not m x n: n = 1000, kl = 2, ku = 1 gives 2 * 1000 * 4 = 8000.
// Corner slots of the band that fall outside the matrix are counted too.
void call_sgbmv(int trans, fint m, fint n, fint kl, fint ku, float alpha, const float *a, fint lda,
                const float *x, fint incx, float beta, float *y, fint incy)
{
    callwork::fit('s', 2.0 * n * (kl + ku + 1.0));
    const char t = (char)trans;
    sgbmv_(&t, &m, &n, &kl, &ku, &alpha, a, &lda, x, &incx, &beta, y, &incy, one_char);
}
void call_dgbmv(int trans, fint m, fint n, fint kl, fint ku, double alpha, const double *a,
                fint lda, const double *x, fint incx, double beta, double *y, fint incy)
{
    callwork::fit('d', 2.0 * n * (kl + ku + 1.0));
    const char t = (char)trans;
    dgbmv_(&t, &m, &n, &kl, &ku, &alpha, a, &lda, x, &incx, &beta, y, &incy, one_char);
}
void call_cgbmv(int trans, fint m, fint n, fint kl, fint ku, const void *alpha, const void *a,
                fint lda, const void *x, fint incx, const void *beta, void *y, fint incy)
{
    callwork::fit('c', 2.0 * n * (kl + ku + 1.0));
    const char t = (char)trans;
    cgbmv_(&t, &m, &n, &kl, &ku, alpha, a, &lda, x, &incx, beta, y, &incy, one_char);
}
void call_zgbmv(int trans, fint m, fint n, fint kl, fint ku, const void *alpha, const void *a,
                fint lda, const void *x, fint incx, const void *beta, void *y, fint incy)
{
    callwork::fit('z', 2.0 * n * (kl + ku + 1.0));
    const char t = (char)trans;
    zgbmv_(&t, &m, &n, &kl, &ku, alpha, a, &lda, x, &incx, beta, y, &incy, one_char);
}

// The result comes back as a C float by value, which is how gfortran returns a REAL function; n <=
// 0 gives 0.
float call_sdot(fint n, const float *x, fint incx, const float *y, fint incy)
{
    callwork::fit('s', 2.0 * n);
    return sdot_(&n, x, &incx, y, &incy);
}
double call_ddot(fint n, const double *x, fint incx, const double *y, fint incy)
{
    callwork::fit('d', 2.0 * n);
    return ddot_(&n, x, &incx, y, &incy);
}
}
