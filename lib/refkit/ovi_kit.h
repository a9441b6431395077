/* Reference solver kit: double-precision building blocks for iterative
 * solvers over a square matrix in one of eight storage formats.
 *
 * The kit allocates nothing, frees nothing, keeps no state and prints
 * nothing; only ovi_cg and ovi_gs print a per-iteration trace when asked.
 * Every array a record points to belongs to the caller.  Indices are
 * 0-based: `origin` and `row_offset` are carried for the callers, who all
 * set them to 0, and the kit does not read them. */
#ifndef VELM_OVI_KIT_H
#define VELM_OVI_KIT_H

#ifdef __cplusplus
extern "C" {
#endif

/* Storage format codes of ovi_matrix.format.  Any other code is not a
 * format: every matrix operation then leaves its output untouched. */
enum {
    OVI_DNS = 0, /* values[i*n + j] = a(i, j), row by row */
    OVI_CRS = 2, /* row i: k in ptr[i]..ptr[i+1]-1, a(i, index[k]) = values[k] */
    OVI_CCS = 3, /* column j: k in colptr[j]..colptr[j+1]-1, a(index[k], j) = values[k] */
    OVI_MSR = 4, /* a(i, i) = values[i]; row i off-diagonals: k in index[i]..index[i+1]-1 */
    OVI_DIA = 5, /* diagonal d, offset index[d]: slot values[d*n + i] = a(i, i + index[d]) */
    OVI_ELL = 6, /* slot s of row i at k = s*n + i: a(i, index[k]) = values[k] */
    OVI_JDS = 7, /* jagged diagonal d: k = jd_ptr[d] + j holds a(ptr[j], index[k]) */
    OVI_VBR = 10 /* block rows ptr[], block columns colptr[], blocks bptr[]/bindx[] */
};

/* Result codes of the solvers. */
enum { OVI_CONVERGED = 0, OVI_MAXITER = 5 };

/* An n-by-n matrix of doubles laid over caller-owned arrays.  Callers build
 * it as a local value and fill only what their format needs. */
typedef struct ovi_matrix {
    int format;     /* storage format code, see above */
    int origin;     /* index origin (0) */
    int row_offset; /* first row index (0) */
    int n;          /* order */
    int nnz;        /* stored entries; informative only */
    int block_rows; /* VBR: number of block rows */
    int diagonals;  /* DIA: number of stored diagonals */
    int width;      /* ELL: slots per row; JDS: number of jagged diagonals */
    double *values; /* the stored entries */
    int *jd_ptr;    /* JDS: width+1 starts of the jagged diagonals */
    int *ptr;       /* CRS: n+1 row pointers; JDS: row permutation; VBR: row partition */
    int *colptr;    /* CCS: n+1 column pointers; VBR: column partition */
    int *index;     /* CRS/ELL/JDS column indices; CCS row indices; MSR pointers and
                       columns in one array; DIA diagonal offsets */
    int *bindx;     /* VBR: block column of each stored block */
    int *bptr;      /* VBR: block_rows+1 pointers into bindx */
} ovi_matrix;

/* Vector operations; a count n <= 0 does nothing. */
void ovi_axpy(int n, double a, const double *x, double *y);                   /* y := a*x + y */
void ovi_xpay(int n, const double *x, double a, double *y);                   /* y := x + a*y */
void ovi_axpyz(int n, double a, const double *x, const double *y, double *z); /* z := a*x + y */
void ovi_scal(int n, double a, double *x);                                    /* x := a*x */
void ovi_setv(int n, double v, double *x);                                    /* x := v */
double ovi_dot(int n, const double *x, const double *y); /* summed from element 0 upwards,
                                                            a large vector block by block */
double ovi_nrm2(int n, const double *x);                 /* scaled, cannot overflow */
int ovi_copy(int n, const double *x, double *y);         /* y := x; returns 0 */
int ovi_copy_(int n, const double *x, int incx, double *y, int incy); /* strided; returns 0 */

/* Matrix operations, dispatching on A->format.  The products first replace
 * y by beta*y (beta = 0 clears y without reading it), then add every stored
 * entry's contribution in storage order:
 *   ovi_matvec   y := alpha*A*x   + beta*y
 *   ovi_matvect  y := alpha*A^T*x + beta*y
 *   ovi_matveca  y := alpha*|A|*x + beta*y
 *   ovi_matdia   A := A*diag(d), in place in A->values. */
void ovi_matvec(double alpha, const ovi_matrix *A, const double *x, double beta, double *y);
void ovi_matvect(double alpha, const ovi_matrix *A, const double *x, double beta, double *y);
void ovi_matveca(double alpha, const ovi_matrix *A, const double *x, double beta, double *y);
void ovi_matdia(const ovi_matrix *A, const double *d);

#define OVI_DECLARE_PRODUCT_MEMBERS(fmt)                                                           \
    void ovi_matvec_##fmt(double alpha, const ovi_matrix *A, const double *x, double beta,         \
                          double *y);                                                              \
    void ovi_matvect_##fmt(double alpha, const ovi_matrix *A, const double *x, double beta,        \
                           double *y);                                                             \
    void ovi_matveca_##fmt(double alpha, const ovi_matrix *A, const double *x, double beta,        \
                           double *y);                                                             \
    void ovi_matdia_##fmt(const ovi_matrix *A, const double *d);
OVI_DECLARE_PRODUCT_MEMBERS(dns)
OVI_DECLARE_PRODUCT_MEMBERS(crs)
OVI_DECLARE_PRODUCT_MEMBERS(ccs)
OVI_DECLARE_PRODUCT_MEMBERS(msr)
OVI_DECLARE_PRODUCT_MEMBERS(dia)
OVI_DECLARE_PRODUCT_MEMBERS(ell)
OVI_DECLARE_PRODUCT_MEMBERS(jds)
OVI_DECLARE_PRODUCT_MEMBERS(vbr)
#undef OVI_DECLARE_PRODUCT_MEMBERS

/* Solvers.  rparam[0] is the tolerance; iparam[0] the iteration limit on
 * entry and the iterations used on a converged return; iparam[2] non-zero
 * prints "iter: %5d  residual = %e" per iteration.  Both return
 * OVI_CONVERGED or OVI_MAXITER.
 *
 * ovi_cg: unpreconditioned conjugate gradient for SPD matrices, any format;
 * work holds 4n doubles (r, z, p, q).  The residual tested is relative to
 * ||b||; a non-zero start already within rparam[0] (absolute) returns at once.
 *
 * ovi_gs: Gauss-Seidel sweeps over the column-major n*n array A->values,
 * a(i, j) = values[i + n*j]; work holds at least n doubles. */
int ovi_cg(const double *b, double *x, double *work, const double *rparam, int *iparam,
           const ovi_matrix *A);
int ovi_gs(const double *b, double *x, double *work, const double *rparam, int *iparam,
           const ovi_matrix *A);

#ifdef __cplusplus
}
#endif

#endif
