/* The Fortran BLAS and LAPACK routines called anywhere in velm, in their
 * Fortran calling form: every argument by reference, INTEGER as int, complex
 * arrays and scalars as pointers to (real, imaginary) pairs, and gfortran's
 * hidden CHARACTER lengths as size_t values at the end (one per character
 * argument). The routines come from the system BLAS and LAPACK. */
#ifndef VELM_FORTRAN_BLAS_H
#define VELM_FORTRAN_BLAS_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- BLAS level 1 ----------------------------------------------------- */
void scopy_(const int *, const float *, const int *, float *, const int *);
void dcopy_(const int *, const double *, const int *, double *, const int *);
/* The void pointers let the compiler accept an array of either complex width, so the routine name
   alone fixes the element size. Increments count complex elements, not floats: a step of 2 moves
   16 bytes here and 32 bytes in zcopy_. */
void ccopy_(const int *, const void *, const int *, void *, const int *);
void zcopy_(const int *, const void *, const int *, void *, const int *);
/* Adds a multiple of the first vector to the second in place. A count of zero or less leaves the
   target untouched. */
void saxpy_(const int *, const float *, const float *, const int *, float *, const int *);
void daxpy_(const int *, const double *, const double *, const int *, double *, const int *);
void caxpy_(const int *, const void *, const void *, const int *, void *, const int *);
void zaxpy_(const int *, const void *, const void *, const int *, void *, const int *);
/* The result comes back by value as a C float, which is gfortran's convention for a REAL function;
   a BLAS built to the f2c convention returns a double here. */
float sdot_(const int *, const float *, const int *, const float *, const int *);
double ddot_(const int *, const double *, const int *, const double *, const int *);
/* Returns a position counted from 1, or 0 for an empty vector. For {1, -5, 3} with step 1 it gives
   2, so C code subtracts one to reach the element with the largest magnitude. */
int idamax_(const int *, const double *, const int *);
void dscal_(const int *, const double *, double *, const int *);

/* ---- BLAS level 2 ----------------------------------------------------- */
void sgemv_(const char *, const int *, const int *, const float *, const float *, const int *,
            const float *, const int *, const float *, float *, const int *, size_t);
/* The two sizes describe the matrix as stored, not after transposition. For a 3 by 2 matrix, 'N'
   reads 2 elements of x and updates 3 of y, while 'T' reads 3 and updates 2. When beta is zero, y
   is written without being read, so it may start uninitialised. */
void dgemv_(const char *, const int *, const int *, const double *, const double *, const int *,
            const double *, const int *, const double *, double *, const int *, size_t);
void cgemv_(const char *, const int *, const int *, const void *, const void *, const int *,
            const void *, const int *, const void *, void *, const int *, size_t);
/* Alpha and beta are complex too: each pointer must lead to two doubles, even when the imaginary
   part is zero. 'T' transposes without conjugating; 'C' does both. */
void zgemv_(const char *, const int *, const int *, const void *, const void *, const int *,
            const void *, const int *, const void *, void *, const int *, size_t);
/* Takes the band packed by columns: counting from 0, element (i, j) sits in row ku + i - j of
   column j. With kl = 1 and ku = 2 the diagonal lies in row 2, and the leading dimension must be
   at least 4. */
void sgbmv_(const char *, const int *, const int *, const int *, const int *, const float *,
            const float *, const int *, const float *, const int *, const float *, float *,
            const int *, size_t);
void dgbmv_(const char *, const int *, const int *, const int *, const int *, const double *,
            const double *, const int *, const double *, const int *, const double *, double *,
            const int *, size_t);
void cgbmv_(const char *, const int *, const int *, const int *, const int *, const void *,
            const void *, const int *, const void *, const int *, const void *, void *, const int *,
            size_t);
void zgbmv_(const char *, const int *, const int *, const int *, const int *, const void *,
            const void *, const int *, const void *, const int *, const void *, void *, const int *,
            size_t);

/* ---- BLAS level 3 ----------------------------------------------------- */
void sgemm_(const char *, const char *, const int *, const int *, const int *, const float *,
            const float *, const int *, const float *, const int *, const float *, float *,
            const int *, size_t, size_t);
/* The third size is the inner dimension shared by both factors after any transposition. The output
   must not overlap either factor, because it is written while they are still being read. */
void dgemm_(const char *, const char *, const int *, const int *, const int *, const double *,
            const double *, const int *, const double *, const int *, const double *, double *,
            const int *, size_t, size_t);
void cgemm_(const char *, const char *, const int *, const int *, const int *, const void *,
            const void *, const int *, const void *, const int *, const void *, void *, const int *,
            size_t, size_t);
void zgemm_(const char *, const char *, const int *, const int *, const int *, const void *,
            const void *, const int *, const void *, const int *, const void *, void *, const int *,
            size_t, size_t);

/* ---- LAPACK ----------------------------------------------------------- */
void sgetrf_(const int *, const int *, float *, const int *, int *, int *);
/* Replaces the matrix with its L and U factors. Pivots are row numbers counted from 1, min(m, n)
   of them. A positive last argument, say 3, means the third diagonal element of U is exactly zero,
   so solving with the factors would divide by zero; a negative one names a bad argument. */
void dgetrf_(const int *, const int *, double *, const int *, int *, int *);
void cgetrf_(const int *, const int *, void *, const int *, int *, int *);
void zgetrf_(const int *, const int *, void *, const int *, int *, int *);
void sgetrs_(const char *, const int *, const int *, const float *, const int *, const int *,
             float *, const int *, int *, size_t);
/* Needs the factors and pivots just as dgetrf_ left them, and overwrites the right-hand sides with
   the solutions. */
void dgetrs_(const char *, const int *, const int *, const double *, const int *, const int *,
             double *, const int *, int *, size_t);
void cgetrs_(const char *, const int *, const int *, const void *, const int *, const int *, void *,
             const int *, int *, size_t);
void zgetrs_(const char *, const int *, const int *, const void *, const int *, const int *, void *,
             const int *, int *, size_t);
void sgecon_(const char *, const int *, const float *, const int *, const float *, float *, float *,
             int *, int *, size_t);
/* The norm passed in is that of the matrix before dgetrf_ overwrote it, so it has to be computed
   first, in the same norm the first argument selects. The result is a reciprocal: near 0 means
   nearly singular. Workspace is 4n doubles and n ints. */
void dgecon_(const char *, const int *, const double *, const int *, const double *, double *,
             double *, int *, int *, size_t);
/* Unlike the real versions, the second workspace is real rather than integer: 2n complex elements,
   then 2n floats. The norm and the result stay real. */
void cgecon_(const char *, const int *, const void *, const int *, const float *, float *, void *,
             float *, int *, size_t);
void zgecon_(const char *, const int *, const void *, const int *, const double *, double *, void *,
             double *, int *, size_t);
/* Pivoting widens U, so the band needs kl spare rows above it. With kl = 1 and ku = 2 the leading
   dimension is at least 5, not the 4 that sgbmv_ accepts, and the diagonal moves to row 3 counted
   from 0. */
void sgbtrf_(const int *, const int *, const int *, const int *, float *, const int *, int *,
             int *);
void dgbtrf_(const int *, const int *, const int *, const int *, double *, const int *, int *,
             int *);
void cgbtrf_(const int *, const int *, const int *, const int *, void *, const int *, int *, int *);
void zgbtrf_(const int *, const int *, const int *, const int *, void *, const int *, int *, int *);
void sgbtrs_(const char *, const int *, const int *, const int *, const int *, const float *,
             const int *, const int *, float *, const int *, int *, size_t);
/* ku is still the bandwidth of the original matrix, although the U factor now reaches kl + ku
   above the diagonal. */
void dgbtrs_(const char *, const int *, const int *, const int *, const int *, const double *,
             const int *, const int *, double *, const int *, int *, size_t);
void cgbtrs_(const char *, const int *, const int *, const int *, const int *, const void *,
             const int *, const int *, void *, const int *, int *, size_t);
void zgbtrs_(const char *, const int *, const int *, const int *, const int *, const void *,
             const int *, const int *, void *, const int *, int *, size_t);
void sgbcon_(const char *, const int *, const int *, const int *, const float *, const int *,
             const int *, const float *, float *, float *, int *, int *, size_t);
void dgbcon_(const char *, const int *, const int *, const int *, const double *, const int *,
             const int *, const double *, double *, double *, int *, int *, size_t);
void cgbcon_(const char *, const int *, const int *, const int *, const void *, const int *,
             const int *, const float *, float *, void *, float *, int *, size_t);
/* Workspace is 2n complex elements and n doubles, whereas the real band versions take 3n reals and
   n ints. */
void zgbcon_(const char *, const int *, const int *, const int *, const void *, const int *,
             const int *, const double *, double *, void *, double *, int *, size_t);
void sgesvd_(const char *, const char *, const int *, const int *, float *, const int *, float *,
             float *, const int *, float *, const int *, float *, const int *, int *, size_t,
             size_t);
/* Destroys the input matrix, and returns V already transposed, so its rows are the right singular
   vectors. A workspace length of -1 computes nothing but the best length, stored in the first
   workspace element. */
void dgesvd_(const char *, const char *, const int *, const int *, double *, const int *, double *,
             double *, const int *, double *, const int *, double *, const int *, int *, size_t,
             size_t);
void cgesvd_(const char *, const char *, const int *, const int *, void *, const int *, float *,
             void *, const int *, void *, const int *, void *, const int *, float *, int *, size_t,
             size_t);
/* Singular values are real, and the extra double array before the status needs 5 * min(m, n)
   elements; the length query does not cover it. The queried length arrives in the real part of the
   first workspace element. */
void zgesvd_(const char *, const char *, const int *, const int *, void *, const int *, double *,
             void *, const int *, void *, const int *, void *, const int *, double *, int *, size_t,
             size_t);

#ifdef __cplusplus
}
#endif

#endif
