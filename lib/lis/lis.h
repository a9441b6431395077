/* Iterative solvers for sparse and dense linear systems of doubles.
 *
 * Options travel as an array of LIS_OPTIONS_LEN ints, parameters as an
 * array of LIS_PARAMS_LEN doubles and the outcome of a solve as an array of
 * LIS_STATUS_LEN doubles.  The position constants below count from 1, so
 * element p of an array is options[LIS_OPTIONS_... - 1].
 *
 * Matrices are laid over arrays that their caller owns: the library reads
 * them and never writes into them (scaling and factorisations work on
 * copies).  lis_matrix_destroy frees the arrays a matrix still refers to, so
 * a caller that keeps its arrays detaches them first (lis_matrix_unset).
 *
 * Functions return LIS_SUCCESS or one of the codes below.  The library runs
 * in one thread of one process; its only process-wide state is the residual
 * history of the most recent solve. */
#ifndef VELM_LIS_H
#define VELM_LIS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { LIS_OPTIONS_LEN = 15, LIS_PARAMS_LEN = 11, LIS_STATUS_LEN = 6 };

/* Positions in the parameter array. */
enum {
    LIS_PARAMS_RESID = 1, /* relative residual at which a solve stops */
    LIS_PARAMS_W,         /* relaxation factor of the SOR solver */
    LIS_PARAMS_RELAX,
    LIS_PARAMS_DROP,
    LIS_PARAMS_ALPHA,  /* I+S: alpha */
    LIS_PARAMS_TAU,    /* RIC2S: drop threshold */
    LIS_PARAMS_SIGMA,  /* RIC2S: diagonal shift */
    LIS_PARAMS_GAMMA,  /* RIC2S: weight of the diagonal compensation */
    LIS_PARAMS_SSOR_W, /* relaxation factor of the SSOR preconditioner */
    LIS_PARAMS_PRESID, /* hybrid: relative residual of the inner solve */
    LIS_PARAMS_PW      /* hybrid: SOR relaxation factor of the inner solver */
};

/* Positions in the option array. */
enum {
    LIS_OPTIONS_SOLVER = 1,
    LIS_OPTIONS_PRECON,
    LIS_OPTIONS_MAXITER,
    LIS_OPTIONS_OUTPUT,
    LIS_OPTIONS_RESTART, /* GMRES(m): vectors per cycle */
    LIS_OPTIONS_ELL,     /* BiCGSTAB(l): l */
    LIS_OPTIONS_SCALE,
    LIS_OPTIONS_FILL,     /* ILU(k): level of fill k */
    LIS_OPTIONS_M,        /* Orthomin(m): directions kept; I+S: superdiagonals in S */
    LIS_OPTIONS_PSOLVER,  /* hybrid: inner solver */
    LIS_OPTIONS_PMAXITER, /* hybrid: inner iteration limit */
    LIS_OPTIONS_PRESTART, /* hybrid: inner GMRES(m) and Orthomin(m) m */
    LIS_OPTIONS_PELL,     /* hybrid: inner BiCGSTAB(l) l */
    LIS_OPTIONS_PADDING,  /* never set by the library */
    LIS_OPTIONS_ISLEVEL   /* SAI: the inverse takes the pattern of A^islevel */
};

/* Positions in the status array. */
enum {
    LIS_STATUS_RET = 1, /* return code of the solve */
    LIS_STATUS_ITER,    /* iteration in which the solve ended */
    LIS_STATUS_RESID,   /* relative residual reached */
    LIS_STATUS_TIMES,   /* seconds: whole solve */
    LIS_STATUS_PTIMES,  /* seconds: preconditioner and scaling set-up */
    LIS_STATUS_ITIMES   /* seconds: iterations */
};

/* Values of the solver option. */
enum {
    LIS_SOLVER_CG = 1,
    LIS_SOLVER_BICG = 2,
    LIS_SOLVER_CGS = 3,
    LIS_SOLVER_BICGSTAB = 4,
    LIS_SOLVER_BICGSTABL = 5,
    LIS_SOLVER_GPBICG = 6,
    LIS_SOLVER_QMR = 7, /* transpose-free QMR */
    LIS_SOLVER_ORTHOMIN = 8,
    LIS_SOLVER_GMRES = 9,
    LIS_SOLVER_JACOBI = 10,
    LIS_SOLVER_GS = 11,
    LIS_SOLVER_SOR = 12
};

/* Values of the preconditioner option. */
enum {
    LIS_PRECON_TYPE_NONE = 0,
    LIS_PRECON_TYPE_JACOBI,
    LIS_PRECON_TYPE_ILU,
    LIS_PRECON_TYPE_SSOR,
    LIS_PRECON_TYPE_HYBRID,
    LIS_PRECON_TYPE_IS,
    LIS_PRECON_TYPE_SAI,
    LIS_PRECON_TYPE_SAAMG,
    LIS_PRECON_TYPE_RIC2S
};

/* Values of the scale option. */
enum { LIS_SCALE_NONE = 0, LIS_SCALE_JACOBI, LIS_SCALE_SYMM_DIAG };

/* Values of the output option: MEM keeps the residual history, OUT prints
 * a line per iteration on standard output, ALL does both. */
enum { LIS_PRINT_NONE = 0, LIS_PRINT_MEM, LIS_PRINT_OUT, LIS_PRINT_ALL };

/* Return codes; a solve also stores its code in status element
 * LIS_STATUS_RET. */
enum {
    LIS_SUCCESS = 0,
    LIS_ILL_OPTION = 1, /* illegal option, argument or size */
    LIS_BREAKDOWN = 2,
    LIS_OUT_OF_MEMORY = 3,
    LIS_MAXITER = 4 /* iteration limit reached */
};

/* Storage types of lis_matrix_assemble. */
enum { LIS_MATRIX_CRS = 1, LIS_MATRIX_DNS = 19 };

typedef struct lis_matrix_struct *lis_matrix;
typedef struct lis_vector_struct *lis_vector;

/* Fills options and params with the defaults, then applies argv[1] to
 * argv[argc-1] as option words (argv[0] names the caller and is skipped).
 * options_file must be null. Position LIS_OPTIONS_PADDING is left as it
 * was. Returns LIS_ILL_OPTION if a word could not be applied. */
int lis_initialize(int argc, const char *const *argv, const char *options_file, int *options,
                   double *params);

/* Applies the option words of text ("-i cg -p ilu -tol 1e-10 ..."), leaving
 * the positions it does not name as they were.  A word that cannot be
 * applied is reported on standard error and sets the solver option to -1,
 * so that the next solve returns LIS_ILL_OPTION. */
int lis_set_options(const char *text, int *options, double *params);

/* Releases the residual history. */
int lis_finalize(void);

/* An admission check for the library's allocations whose size follows from
 * its arguments (vectors, the work arrays, copies and factors of a solve,
 * the residual history): called with the byte count and what it is for
 * before the memory is taken; an answer of 0 refuses it, and the call that
 * needed it returns LIS_OUT_OF_MEMORY.  Null (the default) admits
 * everything. */
typedef int (*lis_memory_check)(int64_t bytes, const char *what);
void lis_set_memory_check(lis_memory_check check);

/* An empty n-by-n matrix; local_n and comm are kept for the interface of
 * distributed builds and must be 0. */
int lis_matrix_create(int n, int local_n, int comm, lis_matrix *A);
/* Lays A over borrowed compressed-row arrays: row_ptr (n+1, 0-based),
 * col_idx and values (nnz each); columns within a row in any order, repeats
 * summed. */
int lis_matrix_set_crs(int nnz, int *row_ptr, int *col_idx, double *values, lis_matrix A);
/* Lays A over a borrowed column-major n-by-n array. */
int lis_matrix_set_dense(double *values, lis_matrix A);
/* Checks the arrays against the storage type (LIS_MATRIX_CRS or
 * LIS_MATRIX_DNS) and makes A ready for products and solves. */
int lis_matrix_assemble(lis_matrix *A, int storage);
/* Detaches the borrowed arrays without freeing them. */
int lis_matrix_unset(lis_matrix A);
/* Frees A and every array it still refers to. */
int lis_matrix_destroy(lis_matrix A);
int lis_matrix_get_size(lis_matrix A, int *n);

/* A vector of n doubles, all zero; local_n and comm must be 0. */
int lis_vector_create(int n, int local_n, int comm, lis_vector *v);
int lis_vector_destroy(lis_vector v);
int lis_vector_get_size(lis_vector v, int *n);
/* The n elements, for direct reading and writing. */
double *lis_vector_values(lis_vector v);
int lis_vector_set(int i, double value, lis_vector v); /* v[i] := value */
int lis_vector_set_all(double value, lis_vector v);
int lis_vector_axpy(double a, lis_vector x, lis_vector y); /* y := a*x + y */
int lis_vector_xpay(lis_vector x, double a, lis_vector y); /* y := x + a*y */
int lis_vector_dot(lis_vector x, lis_vector y, double *value);
int lis_vector_nrm2(lis_vector x, double *value);

/* y := A*x. */
int lis_matvec(lis_matrix A, lis_vector x, lis_vector y);

/* Solves A*x = b starting from x with the solver, preconditioner, scaling,
 * limits and output level that options and params select, and fills status
 * (always, also on failure).  Returns the code stored in status. */
int lis_solve(lis_matrix A, lis_vector b, lis_vector x, const double *params, const int *options,
              double *status);

/* Copies the residual history of the most recent solve (one relative
 * residual per completed iteration, kept when its output option was
 * LIS_PRINT_MEM or LIS_PRINT_ALL) into the first elements of v; at most
 * v's length are copied. */
int lis_get_residual_history(lis_vector v);

#ifdef __cplusplus
}
#endif

#endif
