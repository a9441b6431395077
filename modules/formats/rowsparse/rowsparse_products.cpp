// Products of compressed-row matrices with column vectors, row vectors,
// scalars and other compressed-row matrices.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "parallel_loops.h"
#include "rowsparse_op.h"

using namespace rowsparse;

namespace {

// Rows first .. last-1 of y := A x.
template <class T>
void rows_times_vector(const int32_t *__restrict ptr, const int32_t *__restrict col,
                       const T *__restrict val, const T *__restrict x, T *__restrict y,
                       int64_t first, int64_t last)
{
    // The end of one row is the start of the next, so carrying begin along reads each pointer
    // once. ptr[first] exists even for an empty range, because ptr has one element more than there
    // are rows.
    int32_t begin = ptr[first];
    for (int64_t i = first; i < last; ++i) {
        const int32_t end = ptr[i + 1];
        // Starting from zero gives an empty row the result 0.
        T sum{};
        for (int32_t k = begin; k < end; ++k) sum = plus(sum, times(val[k], x[col[k]]));
        y[i] = sum;
        begin = end;
    }
}

// Each row's sum is taken in one order whatever the rows' split over the
// threads.
template <class T> void matrix_vector(const velm_object *A, const T *x, T *y)
{
    const crs_record *record = record_of(A);
    const int32_t *ptr = record->row_ptr;
    const int32_t *col = record->col_idx;
    const T *val = values_of<T>(record);
    // Each range writes only its own elements of y and only reads the matrix and x, so the ranges
    // need no locking.
    velm::for_ranges(rows_of(A), [=](int64_t first, int64_t last) {
        rows_times_vector(ptr, col, val, x, y, first, last);
    });
}

// Scatters instead of summing: row i adds x[i] times its entries to the y elements of their
// columns. Several rows can hit the same column, so y must be zeroed first, and splitting the row
// loop over threads would make them race on y.
template <class T> void vector_matrix(const velm_object *A, const T *x, T *y)
{
    const crs_record *record = record_of(A);
    const T *val = values_of<T>(record);
    for (int32_t c = 0; c < cols_of(A); ++c) y[c] = T{};
    for (int32_t i = 0; i < rows_of(A); ++i)
        for (int32_t k = record->row_ptr[i]; k < record->row_ptr[i + 1]; ++k)
            y[record->col_idx[k]] = plus(y[record->col_idx[k]], times(x[i], val[k]));
}

// Scales in place: the matrix operand's own values are overwritten and no result slot is set. The
// pattern stays as it is, so multiplying by 0 leaves nnz stored zeros.
int matrix_scalar_product(velm_object *matrix, const velm_object *scalar)
{
    printf("rowsparse_op: matrix_scalar_product(0x%lx, 0x%lx)\n", address(matrix), address(scalar));
    for_precision(matrix->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The payload is read in the matrix's element type without conversion, so the scalar must
        // already have the matrix's precision.
        const T s = scalar_value<T>(scalar);
        crs_record *record = record_of(matrix);
        T *values = values_of<T>(record);
        for (int32_t k = 0; k < record->nnz; ++k) values[k] = times(values[k], s);
        return 0;
    });
    return 0;
}

// Working storage of the matrix product: entries of the rows produced so
// far, growing in steps of A's nnz.
template <class T> struct product_rows {
    std::vector<T> values;
    std::vector<int32_t> columns;
    // At least 1, so that growth makes progress even when A has no entries.
    int64_t step;
    explicit product_rows(int32_t nnz) : step(nnz > 0 ? nnz : 1)
    {
        values.reserve((size_t)step);
        columns.reserve((size_t)step);
    }
    // False (after the memory policy's message) when the entries cannot grow.
    bool append(int32_t column, T value)
    {
        // Both vectors are reserved and pushed together, so testing the capacity of values covers
        // columns too. With a step of 10 and exact reservations the capacity goes 10, 20, 40.
        if (values.size() == values.capacity()) {
            // At least A's nnz more, and geometric so that long results do
            // not copy quadratically.
            const size_t room = values.capacity() + std::max((size_t)step, values.capacity());
            // The request covers the whole enlarged size, not just the increase.
            if (!velm_memory_admit((int64_t)room * (int64_t)(sizeof(T) + sizeof(int32_t)),
                                   "product entries"))
                return false;
            values.reserve(room);
            columns.reserve(room);
        }
        values.push_back(value);
        columns.push_back(column);
        return true;
    }
};

// Builds C row by row: row i is the sum of B's rows k, each scaled by A's entry (i, k). If row i
// of A holds 2 in column 0 and 1 in column 2, B's row 0 holds 5 in column 1, and B's row 2 holds 3
// in column 1 and 1 in column 4, then column 1 collects 10 + 3 = 13 and column 4 gets 1. Every
// column index of A must be a valid row of B; that is not checked here.
template <class T> velm_object *matrix_matrix(const velm_object *A, const velm_object *B)
{
    const crs_record *a = record_of(A), *b = record_of(B);
    const int32_t rows = rows_of(A), cols = cols_of(B);
    const T *av = values_of<T>(a), *bv = values_of<T>(b);
    // marker[j]: where column j of the current row sits, or -1. Only the
    // markers a row set are cleared after it.
    if (!velm_memory_admit((int64_t)cols * (int64_t)sizeof(int64_t) +
                               ((int64_t)rows + 1) * (int64_t)sizeof(int32_t),
                           "product work arrays"))
        return nullptr;
    // Positions are 64-bit because the entry limit is tested only after a complete row, so within
    // a row they may pass the 32-bit range.
    std::vector<int64_t> marker(cols, -1);
    product_rows<T> out(a->nnz);
    std::vector<int32_t> row_ptr((size_t)rows + 1, 0);
    int64_t flop = 0;
    // A real product counts as one multiplication and one addition, a complex one as 8 operations.
    // The first product of a column is counted in full although nothing is added yet.
    const int per_product = is_complex_v<T> ? 8 : 2;
    for (int32_t i = 0; i < rows; ++i) {
        const size_t row_start = out.values.size();
        for (int32_t p = a->row_ptr[i]; p < a->row_ptr[i + 1]; ++p) {
            const int32_t k = a->col_idx[p];
            for (int32_t q = b->row_ptr[k]; q < b->row_ptr[k + 1]; ++q) {
                const int32_t j = b->col_idx[q];
                const T product = times(av[p], bv[q]);
                if (marker[j] < 0) {
                    // Must come before append: the current size is the index the new entry will
                    // get.
                    marker[j] = (int64_t)out.values.size();
                    if (!out.append(j, product)) return nullptr;
                } else {
                    // A sum that cancels to zero stays stored as an entry.
                    out.values[marker[j]] = plus(out.values[marker[j]], product);
                }
                flop += per_product;
            }
        }
        // Walking the row's own entries keeps the reset proportional to the row's length rather
        // than to the number of columns.
        for (size_t e = row_start; e < out.values.size(); ++e) marker[out.columns[e]] = -1;
        // Row pointers are 32-bit, so the total has to be checked before it is narrowed.
        if (out.values.size() > (size_t)INT32_MAX) {
            velm::report_from("velm_crs_mul_matrix_matrix", "more than 2147483647 entries");
            return nullptr;
        }
        row_ptr[i + 1] = (int32_t)out.values.size();
    }
    printf("velm_crs_mul_matrix_matrix: flop = %ld\n", (long)flop);
    const int32_t nnz = row_ptr[rows];
    crs_record *record = velm_crs_allocate(A->precision, rows, nnz);
    if (!record) return nullptr;
    memcpy(record->row_ptr, row_ptr.data(), row_ptr.size() * sizeof(int32_t));
    if (nnz > 0) {
        memcpy(record->col_idx, out.columns.data(), (size_t)nnz * sizeof(int32_t));
        memcpy(record->values, out.values.data(), (size_t)nnz * sizeof(T));
    }
    // The record is handed over even when this fails, so releasing it here as well would free it
    // twice.
    velm_object *C = new_crs_matrix(A->precision, A->format_id, rows, cols, record);
    // Columns sit in the order they were first met, while the pairwise operators merge rows by
    // ascending column and need them sorted.
    if (C) velm_crs_sort(C);
    return C;
}

} // namespace

extern "C" VELM_EXPORT int velm_crs_mul_matrix_vector(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *x = argv[1].object;
    printf("velm_crs_mul_matrix_vector(0x%lx, 0x%lx)\n", address(A), address(x));
    velm_object *y = velm_object_new_column_vector(x->precision, rows_of(A));
    if (!y) return -1;
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        matrix_vector<T>(A, static_cast<const T *>(x->u.vector.data),
                         static_cast<T *>(y->u.vector.data));
        return 0;
    });
    // Set only once the vector is filled; a failed allocation returns earlier and leaves the slot
    // untouched.
    argv[2].object = y;
    return 0;
}

extern "C" VELM_EXPORT int velm_crs_mul_vector_matrix(int, module_arg *argv)
{
    const velm_object *x = argv[0].object, *A = argv[1].object;
    printf("velm_crs_mul_vector_matrix(0x%lx, 0x%lx)\n", address(x), address(A));
    velm_object *y = velm_object_new_row_vector(A->precision, cols_of(A));
    if (!y) return -1;
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        vector_matrix<T>(A, static_cast<const T *>(x->u.vector.data),
                         static_cast<T *>(y->u.vector.data));
        return 0;
    });
    argv[2].object = y;
    return 0;
}

extern "C" VELM_EXPORT int velm_crs_mul_matrix_scalar(int, module_arg *argv)
{
    return matrix_scalar_product(argv[0].object, argv[1].object);
}

extern "C" VELM_EXPORT int velm_crs_mul_scalar_matrix(int, module_arg *argv)
{
    // Operands are swapped because the shared routine expects the matrix first.
    return matrix_scalar_product(argv[1].object, argv[0].object);
}

extern "C" VELM_EXPORT int velm_crs_mul_matrix_matrix(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *B = argv[1].object;
    printf("velm_crs_mul_matrix_matrix(0x%lx, 0x%lx) [v3]\n", address(A), address(B));
    // The work vectors can throw on exhausted memory; guarded turns that into a message and a null
    // result, the same outcome as a refused allocation or too many entries.
    velm_object *C =
        guarded("velm_crs_mul_matrix_matrix", static_cast<velm_object *>(nullptr), [&] {
            return for_precision(
                A->precision, __LINE__, static_cast<velm_object *>(nullptr),
                [&](auto tag) { return matrix_matrix<typename decltype(tag)::type>(A, B); });
        });
    if (!C) return -1;
    argv[2].object = C;
    return 0;
}
