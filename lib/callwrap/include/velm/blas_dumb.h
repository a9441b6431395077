/* BLAS by value: call_<routine> passes its value arguments to <routine>_ by
 * address. Integers are int32 values, a character (transpose) is an int whose
 * low byte is the character, real scalars are values (float for s and c,
 * double for d and z), complex scalars are pointers to the value (real part
 * first). Complex arrays are pairs of floats (c) or doubles (z). The wrappers
 * check nothing; they are exported from the modules that link them. */
#ifndef VELM_BLAS_DUMB_H
#define VELM_BLAS_DUMB_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELM_CALL_EXPORT __attribute__((visibility("default")))

VELM_CALL_EXPORT void call_scopy(int32_t n, const float *x, int32_t incx, float *y, int32_t incy);
VELM_CALL_EXPORT void call_dcopy(int32_t n, const double *x, int32_t incx, double *y, int32_t incy);
VELM_CALL_EXPORT void call_ccopy(int32_t n, const void *x, int32_t incx, void *y, int32_t incy);
VELM_CALL_EXPORT void call_zcopy(int32_t n, const void *x, int32_t incx, void *y, int32_t incy);

VELM_CALL_EXPORT void call_saxpy(int32_t n, float alpha, const float *x, int32_t incx, float *y,
                                 int32_t incy);
VELM_CALL_EXPORT void call_daxpy(int32_t n, double alpha, const double *x, int32_t incx, double *y,
                                 int32_t incy);
VELM_CALL_EXPORT void call_caxpy(int32_t n, const void *alpha, const void *x, int32_t incx, void *y,
                                 int32_t incy);
VELM_CALL_EXPORT void call_zaxpy(int32_t n, const void *alpha, const void *x, int32_t incx, void *y,
                                 int32_t incy);

VELM_CALL_EXPORT void call_sgemv(int trans, int32_t m, int32_t n, float alpha, const float *a,
                                 int32_t lda, const float *x, int32_t incx, float beta, float *y,
                                 int32_t incy);
VELM_CALL_EXPORT void call_dgemv(int trans, int32_t m, int32_t n, double alpha, const double *a,
                                 int32_t lda, const double *x, int32_t incx, double beta, double *y,
                                 int32_t incy);
VELM_CALL_EXPORT void call_cgemv(int trans, int32_t m, int32_t n, const void *alpha, const void *a,
                                 int32_t lda, const void *x, int32_t incx, const void *beta,
                                 void *y, int32_t incy);
VELM_CALL_EXPORT void call_zgemv(int trans, int32_t m, int32_t n, const void *alpha, const void *a,
                                 int32_t lda, const void *x, int32_t incx, const void *beta,
                                 void *y, int32_t incy);

VELM_CALL_EXPORT void call_sgbmv(int trans, int32_t m, int32_t n, int32_t kl, int32_t ku,
                                 float alpha, const float *a, int32_t lda, const float *x,
                                 int32_t incx, float beta, float *y, int32_t incy);
VELM_CALL_EXPORT void call_dgbmv(int trans, int32_t m, int32_t n, int32_t kl, int32_t ku,
                                 double alpha, const double *a, int32_t lda, const double *x,
                                 int32_t incx, double beta, double *y, int32_t incy);
VELM_CALL_EXPORT void call_cgbmv(int trans, int32_t m, int32_t n, int32_t kl, int32_t ku,
                                 const void *alpha, const void *a, int32_t lda, const void *x,
                                 int32_t incx, const void *beta, void *y, int32_t incy);
VELM_CALL_EXPORT void call_zgbmv(int trans, int32_t m, int32_t n, int32_t kl, int32_t ku,
                                 const void *alpha, const void *a, int32_t lda, const void *x,
                                 int32_t incx, const void *beta, void *y, int32_t incy);

VELM_CALL_EXPORT float call_sdot(int32_t n, const float *x, int32_t incx, const float *y,
                                 int32_t incy);
VELM_CALL_EXPORT double call_ddot(int32_t n, const double *x, int32_t incx, const double *y,
                                  int32_t incy);

#ifdef __cplusplus
}
#endif

#endif
