// A \ B and L / A through the library's iterative solvers: every solve reads
// lis_options and lis_params, writes lis_status and reports its time,
// iterations, residual and flop rate.
#include <cstdio>
#include <cstring>

#include "linsolve_entries.h"
#include "lis_borrowed.h"
#include "parallel_loops.h"
#include "velm/diag.h"

namespace linsolve {

namespace {

using status_array = double[LIS_STATUS_LEN];

// Elements and columns of a double vector or dense matrix.
double *elements(velm_object *o)
{
    // The cast to dense_storage holds for dense matrices alone; solve_1 has B pass routable_rhs
    // before it calls this.
    if (o->kind == VELM_KIND_MATRIX)
        return static_cast<double *>(static_cast<dense_storage *>(o->u.matrix.storage)->values);
    return static_cast<double *>(o->u.vector.data);
}

int32_t columns(const velm_object *o)
{
    // A vector counts as one column, whether it is a row or a column, so solve_1 needs a single
    // loop for both kinds of B.
    return o->kind == VELM_KIND_MATRIX ? o->u.matrix.cols : 1;
}

// A right-hand side the rows can route here: a double vector or dense matrix.
bool routable_rhs(const velm_object *B)
{
    // solve_1 reads the elements through a double pointer, so another precision would be misread.
    if (B->precision != VELM_PREC_DOUBLE) return false;
    if (B->kind == VELM_KIND_MATRIX) return in_format(dense_type, B);
    return B->kind == VELM_KIND_COLUMN_VECTOR || B->kind == VELM_KIND_ROW_VECTOR;
}

// For a 3 x 3 matrix A, B may be a vector of length 3 or a matrix with 3 rows and any number of
// columns. In a division B is already the transpose of L, so the row test then applies to the
// columns of L.
bool sizes_fit(const velm_object *A, const velm_object *B)
{
    const int32_t n = A->u.matrix.rows;
    if (A->u.matrix.cols != n) {
        velm::report_from("linsolve", "not a square matrix");
        return false;
    }
    if (B->kind == VELM_KIND_MATRIX && B->u.matrix.rows != n) {
        velm::report_from("linsolve", "matrix-matrix size mismatch");
        return false;
    }
    if (B->kind != VELM_KIND_MATRIX && B->u.vector.length != n) {
        velm::report_from("linsolve", "matrix-vector size mismatch");
        return false;
    }
    return true;
}

// lis_status := status, created when absent.
void store_status(const status_array &status)
{
    velm_object *v = var_get("lis_status");
    if (!v) {
        v = velm_object_new_column_vector(VELM_PREC_DOUBLE, LIS_STATUS_LEN);
        if (!v) return;
        var_add("lis_status", v);
    }
    // A client may have replaced the variable with something of another shape. It is left alone,
    // since the copy below writes exactly LIS_STATUS_LEN doubles; the solve itself is not
    // affected.
    if (v->kind != VELM_KIND_COLUMN_VECTOR || v->precision != VELM_PREC_DOUBLE ||
        v->u.vector.length != LIS_STATUS_LEN) {
        velm::report_from("linsolve", "broken lis_status (ignored)");
        return;
    }
    std::memcpy(v->u.vector.data, status, sizeof(status_array));
}

// s must be the settings the failed solve ran with, so that the limit printed is the one that was
// reached. A code without a message of its own ends in the trap.
void report_failure(int ret, const settings &s)
{
    switch (ret) {
    case LIS_ILL_OPTION: velm::report_from("linsolve", "illegal LIS_OPTIONS"); break;
    case LIS_BREAKDOWN: velm::report_from("linsolve", "breakdown"); break;
    case LIS_OUT_OF_MEMORY: velm::report_from("linsolve", "out of memory"); break;
    case LIS_MAXITER:
        velm::report_from("linsolve", "too many iterations (limit = %d)",
                          s.option(LIS_OPTIONS_MAXITER));
        break;
    default: velm::trap(unit, __LINE__); break;
    }
}

// Operations of the last solve, in units of 2^20: 4n to start, and per
// iteration a product (2 nnz) and the vector updates (12n + 3).
double mflop(int64_t iterations, int64_t n, int64_t entries)
{
    // With n = 100, 500 entries and 10 iterations: 2 * 500 + 1200 + 3 = 2203 per iteration, 22030
    // + 400 = 22430 in total, about 0.0214 after the scaling by 2^-20.
    const int64_t per_iteration = 2 * entries + 12 * n + 3;
    int64_t product;
    // A dense matrix with n = 100000 costs about 2e10 operations per iteration, so some 5e8
    // iterations would pass the 64-bit range. The estimate is then made in doubles, which lose
    // some digits but do not overflow.
    if (__builtin_mul_overflow(iterations, per_iteration, &product))
        return ((double)iterations * (double)per_iteration + 4.0 * (double)n) * 9.5367431640625e-07;
    return (double)(product + 4 * n) * 9.5367431640625e-07;
}

// status is rewritten for each column solved, so for a matrix B these figures describe the last
// column and not the sum.
void report_success(const status_array &status, int64_t n, int64_t entries)
{
    const int64_t k = status_int(status[LIS_STATUS_ITER - 1]);
    const double total = status[LIS_STATUS_TIMES - 1];
    printf("linsolve: %lf sec (precon: %lf sec, iter: %lf sec)\n", total,
           status[LIS_STATUS_PTIMES - 1], status[LIS_STATUS_ITIMES - 1]);
    printf("linsolve: #iters = %ld\n", (long)k);
    printf("linsolve: ||b-Ax|| = %.6e\n", status[LIS_STATUS_RESID - 1]);
    const double F = mflop(k, n, entries);
    printf("linsolve: %lf Mflop, %lf Mflops\n", F, F / total);
}

} // namespace

// Checks the operands, then solves one column at a time in the library's own vectors and gathers
// the solutions in a new object shaped like B. The caller owns the result; A and B keep their
// contents.
velm_object *solve_1(int type, velm_object *A, velm_object *B)
{
    if (type != crs_type && type != dense_type) {
        velm::trap(unit, __LINE__);
        return nullptr;
    }
    if (A->precision != VELM_PREC_DOUBLE || !in_format(type, A) || !routable_rhs(B)) return nullptr;
    if (!sizes_fit(A, B)) return nullptr;
    const int32_t n = A->u.matrix.rows;

    velm_object *X = velm_object_duplicate(B, 0);
    if (!X) return nullptr;
    int ret = LIS_SUCCESS;
    status_array status = {};
    settings s;
    {
        // This scope releases the borrowed matrix and the work vectors before the result is
        // judged; ret and s are declared outside it because report_failure needs them afterwards.
        borrowed_matrix M(type, A);
        work_vector b(n), x(n);
        if (!M.ok() || !b.ok() || !x.ok()) {
            velm_object_free(X);
            return nullptr;
        }
        // Read once per call, so the columns of one B are solved under the same settings.
        s = current_settings();
        const double *in = elements(B);
        double *out = elements(X);
        for (int32_t j = 0; j < columns(B); ++j) {
            // Columns lie one after another: with n = 4, column 2 starts at element 8. The product
            // is taken in 64 bits because 50000 * 50000 is already beyond an int32_t.
            const int64_t at = (int64_t)j * n;
            velm::copy_doubles(n, in + at, b.values());
            // Resets the initial guess, which would otherwise be the solution of the previous
            // column.
            lis_vector_set_all(0.0, x.get());
            lis_solve(M.get(), b.get(), x.get(), s.params.data(), s.options.data(), status);
            ret = status_int(status[LIS_STATUS_RET - 1]);
            velm::copy_doubles(n, x.values(), out + at);
            // Stopping here keeps the status of the column that failed, instead of letting a later
            // success overwrite it.
            if (ret != LIS_SUCCESS) break;
        }
        // Stored after a failure too: get_residual_history() still offers a history after a
        // breakdown or the iteration limit, and takes its length from this status.
        store_status(status);
        if (ret == LIS_SUCCESS) report_success(status, n, M.entries());
    }
    if (ret != LIS_SUCCESS) {
        report_failure(ret, s);
        velm_object_free(X);
        return nullptr;
    }
    return X;
}

void trace(const char *name, const velm_object *a, const velm_object *b)
{
    printf("linsolve: %s(0x%lx, 0x%lx)\n", name, velm::address(a), velm::address(b));
}

} // namespace linsolve

using namespace linsolve;

namespace {

int solve(const char *name, int type, int argc, module_arg *argv)
{
    trace(name, argv[0].object, argv[1].object);
    if (argc != 2) return -1;
    argv[2].object = solve_1(type, argv[0].object, argv[1].object);
    return argv[2].object ? 0 : -1;
}

// L / A = the solution Y of A Y = L^T.
int divide(const char *name, int type, int argc, module_arg *argv)
{
    velm_object *L = argv[0].object, *A = argv[1].object;
    trace(name, L, A);
    if (argc != 2) return -1;
    velm_object *transposed = nullptr;
    // A vector holds the same elements in the same order either way, so it goes to solve_1 as it
    // is and just a matrix needs a transposed copy.
    if (L->kind == VELM_KIND_MATRIX) {
        transposed = modifier_apply_transpose(L);
        if (!transposed) return -1;
    }
    argv[2].object = solve_1(type, A, transposed ? transposed : L);
    // The solution is an object of its own, so the temporary transpose can go as soon as solve_1
    // returns.
    velm_object_free(transposed);
    return argv[2].object ? 0 : -1;
}

} // namespace

// The type code here must match the format in the table rows bound to this entry: solve_1 returns
// null for a matrix stored in the other format, and the call ends with -1.
int linsolve_solve_dense(int argc, module_arg *argv)
{
    return solve("linsolve_solve_dense", dense_type, argc, argv);
}

int linsolve_solve_crs(int argc, module_arg *argv)
{
    return solve("linsolve_solve_crs", crs_type, argc, argv);
}

int linsolve_divide_dense(int argc, module_arg *argv)
{
    return divide("linsolve_divide_dense", dense_type, argc, argv);
}

int linsolve_divide_crs(int argc, module_arg *argv)
{
    return divide("linsolve_divide_crs", crs_type, argc, argv);
}
