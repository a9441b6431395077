/* Dense LU factorisation with partial pivoting and its solve, every
 * argument by address as Fortran passes it. Matrices are column-major with
 * leading dimension lda; pivot indices are 1-based.
 *
 * dgefa_  a := its LU factors (row interchanges recorded in ipvt, the
 *         multipliers negated below the diagonal); info = 0, or k when the
 *         k-th pivot is exactly zero (the factorisation still completes).
 * dgesl_  b := the solution of A x = b (job = 0) or A' x = b (job != 0)
 *         from the factors of dgefa_. */
#ifndef VELM_LINPACK_H
#define VELM_LINPACK_H

#ifdef __cplusplus
extern "C" {
#endif

__attribute__((visibility("default"))) void dgefa_(double *a, const int *lda, const int *n,
                                                   int *ipvt, int *info);
__attribute__((visibility("default"))) void dgesl_(const double *a, const int *lda, const int *n,
                                                   const int *ipvt, double *b, const int *job);

#ifdef __cplusplus
}
#endif

#endif
