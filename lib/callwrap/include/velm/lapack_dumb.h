/* LAPACK by value: call_<routine> passes its value arguments to <routine>_ by
 * address, with the same conventions as velm/blas_dumb.h (characters such as
 * norm, trans and the SVD jobs as ints whose low byte is the character; anorm
 * as float for s and c, double for d and z). Real outputs of the complex
 * routines (rcond, singular values, rwork) are of the matching real type.
 * The wrappers check nothing: info is the caller's to examine. An illegal
 * argument reaches the server's xerbla_, which reports it, and the routine
 * returns with a negative info. */
#ifndef VELM_LAPACK_DUMB_H
#define VELM_LAPACK_DUMB_H

#include <stdint.h>

#include "velm/blas_dumb.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Both factors overwrite a, so a caller that needs the matrix or its norm later takes them first.
   ipiv receives min(m, n) row numbers counted from 1: 3 entries for m = 5, n = 3. A positive info
   names an exactly zero pivot of U; the factors are then complete, but solving with them would
   divide by zero. */
VELM_CALL_EXPORT void call_sgetrf(int32_t m, int32_t n, float *a, int32_t lda, int32_t *ipiv,
                                  int32_t *info);
VELM_CALL_EXPORT void call_dgetrf(int32_t m, int32_t n, double *a, int32_t lda, int32_t *ipiv,
                                  int32_t *info);
/* lda counts complex elements, not floats: with lda = 100 the columns start 200 floats apart. */
VELM_CALL_EXPORT void call_cgetrf(int32_t m, int32_t n, void *a, int32_t lda, int32_t *ipiv,
                                  int32_t *info);
VELM_CALL_EXPORT void call_zgetrf(int32_t m, int32_t n, void *a, int32_t lda, int32_t *ipiv,
                                  int32_t *info);

/* a and ipiv come unchanged from call_sgetrf. b holds nrhs columns of right-hand sides and is
   overwritten by the solutions. A zero pivot is not looked for here, so the info of the
   factorization has to be checked first. */
VELM_CALL_EXPORT void call_sgetrs(int trans, int32_t n, int32_t nrhs, const float *a, int32_t lda,
                                  const int32_t *ipiv, float *b, int32_t ldb, int32_t *info);
VELM_CALL_EXPORT void call_dgetrs(int trans, int32_t n, int32_t nrhs, const double *a, int32_t lda,
                                  const int32_t *ipiv, double *b, int32_t ldb, int32_t *info);
/* For complex factors 'T' and 'C' solve different systems, with the plain and the conjugate
   transpose; for real ones they mean the same. */
VELM_CALL_EXPORT void call_cgetrs(int trans, int32_t n, int32_t nrhs, const void *a, int32_t lda,
                                  const int32_t *ipiv, void *b, int32_t ldb, int32_t *info);
VELM_CALL_EXPORT void call_zgetrs(int trans, int32_t n, int32_t nrhs, const void *a, int32_t lda,
                                  const int32_t *ipiv, void *b, int32_t ldb, int32_t *info);

/* anorm belongs to the matrix as it was before call_sgetrf overwrote it, in the same norm that the
   first argument selects. An rcond near 0 means nearly singular. work needs 4n floats and iwork n. */
VELM_CALL_EXPORT void call_sgecon(int norm, int32_t n, const float *a, int32_t lda, float anorm,
                                  float *rcond, float *work, int32_t *iwork, int32_t *info);
VELM_CALL_EXPORT void call_dgecon(int norm, int32_t n, const double *a, int32_t lda, double anorm,
                                  double *rcond, double *work, int32_t *iwork, int32_t *info);
/* rwork, 2n floats, takes the place of iwork; work is 2n complex elements. */
VELM_CALL_EXPORT void call_cgecon(int norm, int32_t n, const void *a, int32_t lda, float anorm,
                                  float *rcond, void *work, float *rwork, int32_t *info);
VELM_CALL_EXPORT void call_zgecon(int norm, int32_t n, const void *a, int32_t lda, double anorm,
                                  double *rcond, void *work, double *rwork, int32_t *info);

/* ab needs kl spare rows on top for the fill-in of row swaps, so ldab >= 2 kl + ku + 1 and the
   diagonal is in row kl + ku counted from 0. For kl = 2, ku = 1 that is 6 rows with the diagonal
   in row 3, where call_sgbmv expects it in row 1. */
VELM_CALL_EXPORT void call_sgbtrf(int32_t m, int32_t n, int32_t kl, int32_t ku, float *ab,
                                  int32_t ldab, int32_t *ipiv, int32_t *info);
VELM_CALL_EXPORT void call_dgbtrf(int32_t m, int32_t n, int32_t kl, int32_t ku, double *ab,
                                  int32_t ldab, int32_t *ipiv, int32_t *info);
VELM_CALL_EXPORT void call_cgbtrf(int32_t m, int32_t n, int32_t kl, int32_t ku, void *ab,
                                  int32_t ldab, int32_t *ipiv, int32_t *info);
VELM_CALL_EXPORT void call_zgbtrf(int32_t m, int32_t n, int32_t kl, int32_t ku, void *ab,
                                  int32_t ldab, int32_t *ipiv, int32_t *info);

/* kl and ku are those given to call_sgbtrf, not widened, although U may have grown to kl + ku
   superdiagonals; the routine allows for that itself. */
VELM_CALL_EXPORT void call_sgbtrs(int trans, int32_t n, int32_t kl, int32_t ku, int32_t nrhs,
                                  const float *ab, int32_t ldab, const int32_t *ipiv, float *b,
                                  int32_t ldb, int32_t *info);
VELM_CALL_EXPORT void call_dgbtrs(int trans, int32_t n, int32_t kl, int32_t ku, int32_t nrhs,
                                  const double *ab, int32_t ldab, const int32_t *ipiv, double *b,
                                  int32_t ldb, int32_t *info);
VELM_CALL_EXPORT void call_cgbtrs(int trans, int32_t n, int32_t kl, int32_t ku, int32_t nrhs,
                                  const void *ab, int32_t ldab, const int32_t *ipiv, void *b,
                                  int32_t ldb, int32_t *info);
VELM_CALL_EXPORT void call_zgbtrs(int trans, int32_t n, int32_t kl, int32_t ku, int32_t nrhs,
                                  const void *ab, int32_t ldab, const int32_t *ipiv, void *b,
                                  int32_t ldb, int32_t *info);

/* work needs 3n floats here, against 4n in call_sgecon; anorm again belongs to the matrix before
   factoring. */
VELM_CALL_EXPORT void call_sgbcon(int norm, int32_t n, int32_t kl, int32_t ku, const float *ab,
                                  int32_t ldab, const int32_t *ipiv, float anorm, float *rcond,
                                  float *work, int32_t *iwork, int32_t *info);
VELM_CALL_EXPORT void call_dgbcon(int norm, int32_t n, int32_t kl, int32_t ku, const double *ab,
                                  int32_t ldab, const int32_t *ipiv, double anorm, double *rcond,
                                  double *work, int32_t *iwork, int32_t *info);
/* rwork is n floats, half of what call_cgecon needs. */
VELM_CALL_EXPORT void call_cgbcon(int norm, int32_t n, int32_t kl, int32_t ku, const void *ab,
                                  int32_t ldab, const int32_t *ipiv, float anorm, float *rcond,
                                  void *work, float *rwork, int32_t *info);
VELM_CALL_EXPORT void call_zgbcon(int norm, int32_t n, int32_t kl, int32_t ku, const void *ab,
                                  int32_t ldab, const int32_t *ipiv, double anorm, double *rcond,
                                  void *work, double *rwork, int32_t *info);

/* The contents of a are lost. s receives min(m, n) values in descending order, and vt the
   transpose of V, not V. lwork = -1 only writes the best size to work[0]; otherwise it is at least
   the larger of 3 min(m, n) + max(m, n) and 5 min(m, n): 160 for 100 x 20. A positive info means
   no convergence. */
VELM_CALL_EXPORT void call_sgesvd(int jobu, int jobvt, int32_t m, int32_t n, float *a, int32_t lda,
                                  float *s, float *u, int32_t ldu, float *vt, int32_t ldvt,
                                  float *work, int32_t lwork, int32_t *info);
VELM_CALL_EXPORT void call_dgesvd(int jobu, int jobvt, int32_t m, int32_t n, double *a, int32_t lda,
                                  double *s, double *u, int32_t ldu, double *vt, int32_t ldvt,
                                  double *work, int32_t lwork, int32_t *info);
/* vt receives the conjugate transpose. lwork counts complex elements, at least 2 min(m, n) +
   max(m, n), so 140 for 100 x 20; rwork takes 5 min(m, n) floats, 100 there. */
VELM_CALL_EXPORT void call_cgesvd(int jobu, int jobvt, int32_t m, int32_t n, void *a, int32_t lda,
                                  float *s, void *u, int32_t ldu, void *vt, int32_t ldvt,
                                  void *work, int32_t lwork, float *rwork, int32_t *info);
VELM_CALL_EXPORT void call_zgesvd(int jobu, int jobvt, int32_t m, int32_t n, void *a, int32_t lda,
                                  double *s, void *u, int32_t ldu, void *vt, int32_t ldvt,
                                  void *work, int32_t lwork, double *rwork, int32_t *info);

#ifdef __cplusplus
}
#endif

#endif
