// The module "ludirect": A \ b, x / A and ludirect(A, b) for a square double
// dense or compressed-row A, by an LU factorisation without pivoting on a
// dense work copy. The solution replaces the vector's elements; the vector
// is untouched until the factorisation has succeeded, so every failure
// leaves it as it was. A zero pivot fails with a line naming its row.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "velm/crs_record.h"
#include "velm/dense_record.h"
#include "velm/diag.h"
#include "velm/velm.h"
#include "velm_systems/square_system.h"

namespace {

constexpr const char *who = "ludirect";

double *dense_values(const velm_object *A)
{
    return static_cast<double *>(static_cast<dense_storage *>(A->u.matrix.storage)->values);
}

// The procedure row is matched by name alone, so anything may arrive there.
bool refused(const velm_object *A, const velm_object *b)
{
    return velm_systems::refused_kinds(who, A, b) || velm_systems::refused_shape(who, A, b);
}

// W, zeroed and column-major, receives the entries of the compressed-row
// matrix A of order n: a column given twice in a row keeps its later value.
void scatter(const velm_object *A, double *W)
{
    const auto *crs = static_cast<const crs_record *>(A->u.matrix.storage);
    const int64_t n = A->u.matrix.rows;
    const auto *values = static_cast<const double *>(crs->values);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t k = crs->row_ptr[i]; k < crs->row_ptr[i + 1]; ++k)
            W[i + n * crs->col_idx[k]] = values[k];
}

// A dense work copy of A, or null (after a message where there is one).
velm_object *work_copy(const velm_object *A)
{
    const int dense_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    const char *format = velm_find_format_name(A->format_id);
    const int64_t n = A->u.matrix.rows;
    if (A->format_id == dense_id) {
        // Asked here so that a refusal names ludirect; the dense format's
        // copy then passes the memory policy as well.
        if (!velm_memory_admit(n * n * int64_t(sizeof(double)), who)) return nullptr;
        return velm_object_duplicate(A, 1);
    }
    if (!format || std::strcmp(format, VELM_CRS_FORMAT_NAME) != 0) return nullptr;

    if (n * n > INT32_MAX) {
        velm::report_from(who, "matrix too large for a dense copy (%lld x %lld)", (long long)n,
                          (long long)n);
        return nullptr;
    }
    // The zeroed elements are admitted under ludirect's name.
    velm_object *D =
        velm_dense::new_matrix(VELM_PREC_DOUBLE, dense_id, int32_t(n), int32_t(n), true, who)
            .object;
    if (D) scatter(A, dense_values(D));
    return D;
}

// a := L U in place (column-major, unit lower triangle not stored); false
// after the message at the first pivot that is exactly zero. Each a(j, k)
// receives the same updates in the same order as row-by-row elimination;
// running down the columns only follows the storage.
bool factorise(double *a, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        const double pivot = a[i + n * i];
        if (pivot == 0.0) {
            velm::report_from(who, "zero pivot at row %lld", static_cast<long long>(i + 1));
            return false;
        }
        double *column_i = a + n * i;
        for (int64_t j = i + 1; j < n; ++j) column_i[j] /= pivot;
        for (int64_t k = i + 1; k < n; ++k) {
            double *column_k = a + n * k;
            const double aik = column_k[i];
            for (int64_t j = i + 1; j < n; ++j) column_k[j] -= column_i[j] * aik;
        }
    }
    return true;
}

void substitute(const double *a, int64_t n, double *b)
{
    for (int64_t r = 0; r < n; ++r)
        for (int64_t i = r + 1; i < n; ++i) b[i] -= a[i + n * r] * b[r];
    for (int64_t i = n - 1; i >= 0; --i) {
        for (int64_t j = i + 1; j < n; ++j) b[i] -= b[j] * a[i + n * j];
        b[i] /= a[i + n * i];
    }
}

int solve_1(const velm_object *A, velm_object *b)
{
    std::printf("ludirect: solve_1(0x%lx, 0x%lx)\n", velm::address(A), velm::address(b));
    if (refused(A, b)) return -1;
    velm_object *D = work_copy(A);
    if (!D) return -1;
    double *a = dense_values(D);
    const int64_t n = A->u.matrix.rows;
    const bool regular = factorise(a, n);
    if (regular) substitute(a, n, static_cast<double *>(b->u.vector.data));
    velm_object_free(D);
    return regular ? 0 : -1;
}

} // namespace

extern "C" {

VELM_EXPORT int ludirect_solve(int, module_arg *argv)
{
    return solve_1(argv[0].object, argv[1].object);
}

VELM_EXPORT int ludirect_divide(int, module_arg *argv)
{
    return solve_1(argv[1].object, argv[0].object);
}

} // extern "C"

namespace {

const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(ludirect_solve, VELM_OP_SOLVE, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                    VELM_DENSE_FORMAT_NAME, VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(ludirect_solve, VELM_OP_SOLVE, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                    VELM_CRS_FORMAT_NAME, VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(ludirect_divide, VELM_OP_DIV, VELM_PREC_DOUBLE, VELM_KIND_ROW_VECTOR, nullptr,
                    VELM_KIND_MATRIX, VELM_DENSE_FORMAT_NAME, VELM_BINARY_LEFT),
    VELM_BINARY_ROW(ludirect_divide, VELM_OP_DIV, VELM_PREC_DOUBLE, VELM_KIND_ROW_VECTOR, nullptr,
                    VELM_KIND_MATRIX, VELM_CRS_FORMAT_NAME, VELM_BINARY_LEFT),
    {},
};

const function_entry procedure_rows[] = {
    VELM_FUNCTION_ROW(ludirect_solve, "ludirect(matrix in, vector inout)"),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_ludirect(void)
{
    velm_register_module(who, nullptr, binary_rows, nullptr, procedure_rows);
}
