// The solve step behind every conjgrad row. The matrix is never copied: the
// kit record points into the server's dense element array or compressed-row
// arrays. The kit reads a dense array row by row while the server stores it
// column by column, so a dense solve iterates with the transpose, which is A
// itself for the symmetric matrices the method is meant for; the residual
// lines always measure B - A X with A as the server holds it, and a solution
// whose residual misses the tolerance fails the statement.
#include "conjgrad_solve.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ovi_kit.h"
#include "velm/crs_record.h"
#include "velm/diag.h"

namespace conjgrad {

namespace {

constexpr double tolerance = 1e-10;

double *elements_of(const velm_object *o)
{
    if (o->kind == VELM_KIND_MATRIX)
        return static_cast<double *>(static_cast<dense_storage *>(o->u.matrix.storage)->values);
    return static_cast<double *>(o->u.vector.data);
}

ovi_matrix record_over(storage format, const velm_object *A)
{
    ovi_matrix record{};
    record.n = A->u.matrix.rows;
    if (format == storage::dense) {
        record.format = OVI_DNS;
        record.values = elements_of(A);
    } else {
        const auto *crs = static_cast<const crs_record *>(A->u.matrix.storage);
        record.format = OVI_CRS;
        record.nnz = crs->nnz;
        record.values = static_cast<double *>(crs->values);
        record.ptr = crs->row_ptr;
        record.index = crs->col_idx;
    }
    return record;
}

// r := b - A x with A as the server stores it; returns the 2-norm of r.
double residual_norm(const ovi_matrix &A, const double *b, const double *x, double *r)
{
    const int64_t n = A.n;
    if (A.format == OVI_DNS) {
        const double *a = A.values; // a(i, j) at a[i + n*j]
        std::memcpy(r, b, size_t(n) * sizeof(double));
        for (int64_t j = 0; j < n; ++j) {
            const double xj = x[j];
            const double *column = a + n * j;
            for (int64_t i = 0; i < n; ++i) r[i] -= column[i] * xj;
        }
    } else {
        for (int64_t i = 0; i < n; ++i) {
            double sum = b[i];
            for (int64_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k) sum -= A.values[k] * x[A.index[k]];
            r[i] = sum;
        }
    }
    return ovi_nrm2(A.n, r);
}

// The iteration's own test, relative to ||b|| (absolute for b = 0), applied
// to the true residual. A dense solve iterates with the transpose, so for a
// matrix that is not symmetric its converged x may not solve A x = b.
bool meets_tolerance(double residual, double b_norm)
{
    return residual <= tolerance * (b_norm == 0.0 ? 1.0 : b_norm);
}

// The number of right-hand sides in B, or -1 after the size message.
int64_t right_hand_sides(const velm_object *B, int32_t n)
{
    if (B->kind == VELM_KIND_MATRIX) {
        if (B->u.matrix.rows != n) {
            velm::report_from("conjgrad", "matrix-matrix size mismatch");
            return -1;
        }
        return B->u.matrix.cols;
    }
    if (B->u.vector.length != n) {
        velm::report_from("conjgrad", "matrix-vector size mismatch");
        return -1;
    }
    return 1;
}

} // namespace

velm_object *solve_1(storage format, const velm_object *A, const velm_object *B)
{
    std::printf("conjgrad: %s(0x%lx, 0x%lx)\n",
                format == storage::dense ? "solve_dense_1" : "solve_crs_1", velm::address(A),
                velm::address(B));
    if (A->u.matrix.rows != A->u.matrix.cols) {
        velm::report_from("conjgrad", "not a square matrix");
        return nullptr;
    }
    const int32_t n = A->u.matrix.rows;
    const int64_t columns = right_hand_sides(B, n);
    if (columns < 0) return nullptr;

    velm_object *X = velm_object_duplicate(B, 0);
    if (!X) return nullptr;
    double *x = elements_of(X);
    const double *b = elements_of(B);
    std::memset(x, 0, size_t(n) * size_t(columns) * sizeof(double));

    const ovi_matrix record = record_over(format, A);
    auto *work =
        static_cast<double *>(velm_malloc(4 * int64_t(n) * int64_t(sizeof(double)), "conjgrad"));
    if (!work) {
        velm_object_free(X);
        return nullptr;
    }
    const double rparam[1] = {tolerance};
    int status = OVI_CONVERGED;
    for (int64_t j = 0; j < columns && status == OVI_CONVERGED; ++j) {
        int iparam[3] = {n, 0, 1};
        status = ovi_cg(b + j * n, x + j * n, work, rparam, iparam, &record);
    }
    if (status != OVI_CONVERGED) {
        free(work);
        velm_object_free(X);
        velm::report_from("conjgrad", "too many iterations");
        return nullptr;
    }
    // The work array, no longer needed by the solver, holds the residuals.
    bool met = true;
    for (int64_t j = 0; j < columns; ++j) {
        const double norm = residual_norm(record, b + j * n, x + j * n, work);
        if (B->kind == VELM_KIND_MATRIX)
            std::printf("conjgrad: ||b-Ax|| = %e (%d)\n", norm, int(j));
        else
            std::printf("conjgrad: ||b-Ax|| = %e\n", norm);
        met = met && meets_tolerance(norm, ovi_nrm2(n, b + j * n));
    }
    free(work);
    if (!met) {
        velm_object_free(X);
        velm::report_from("conjgrad", "the residual misses the tolerance");
        return nullptr;
    }
    return X;
}

} // namespace conjgrad
