// Language functions that build or inspect compressed-row matrices: zeros,
// eye, fliplr, flipud, diag, diagvec and nnz.
#include <cstdlib>
#include <cstring>

#include "rowsparse_functions.h"
#include "rowsparse_op.h"

using namespace rowsparse;

namespace {

// Builds zero, identity and diagonal matrices, mirrors existing ones, and reads the main diagonal
// or the entry count. Each exported function prints a trace line, checks the kind of its arguments
// and then their precision or format where that matters, and returns -1 when a check or an
// allocation fails. The result goes through store into the argv slot just after the arguments.
// Helpers that produce a matrix allocate a record, fill its three arrays and wrap it with
// new_crs_matrix; the input objects are only read.
bool is_scalar(const velm_object *o)
{
    return o->kind == VELM_KIND_SCALAR;
}
bool is_vector(const velm_object *o)
{
    return o->kind == VELM_KIND_COLUMN_VECTOR || o->kind == VELM_KIND_ROW_VECTOR;
}
bool is_integer(const velm_object *o)
{
    return o->precision == VELM_PREC_INT || o->precision == VELM_PREC_LONG;
}

// An int scalar's value, or a long's low-order 32 bits as a signed int.
int32_t integer_value(const velm_object *o)
{
    // The precision selects which member of the scalar holds the value, so callers test is_integer
    // first.
    if (o->precision == VELM_PREC_INT) return o->u.scalar.i;
    return (int32_t)(uint32_t)(uint64_t)o->u.scalar.l;
}

velm_object *zero_vector(bool row, int32_t length)
{
    velm_object *v = row ? velm_object_new_row_vector(VELM_PREC_DOUBLE, length)
                         : velm_object_new_column_vector(VELM_PREC_DOUBLE, length);
    // All-zero bytes are 0.0 in the IEEE double format, so no loop over the elements is needed.
    if (v) memset(v->u.vector.data, 0, (size_t)length * sizeof(double));
    return v;
}

// The zeros of the shape rule: scalar, vector or an empty m x n matrix.
velm_object *zeros(int32_t m, int32_t n)
{
    // The order of the tests matters: 1 x 1 also satisfies both vector tests below and must be
    // caught first. So zeros(1, 1) is a scalar, zeros(4, 1) a column, zeros(1, 4) a row and
    // zeros(4, 4) a matrix.
    if (m == 0 || n == 0) return nullptr;
    if (m == 1 && n == 1) return velm_object_new_double(0.0);
    if (n == 1) return zero_vector(false, m);
    if (m == 1) return zero_vector(true, n);
    crs_record *record = velm_crs_allocate(VELM_PREC_DOUBLE, m, 0);
    if (!record) return nullptr;
    memset(record->row_ptr, 0, ((size_t)m + 1) * sizeof(int32_t));
    return new_crs_matrix(VELM_PREC_DOUBLE, crs_format_id(), m, n, record);
}

int store(module_arg *slot, velm_object *result)
{
    // A null result becomes the error code here, so builders can simply return null; the slot is
    // then left untouched.
    if (!result) return -1;
    slot->object = result;
    return 0;
}

// A copy of A's record laid out by place(row, position) -> destination.
template <class T>
void copy_entry(const crs_record *from, int32_t k, crs_record *to, int32_t p, int32_t column)
{
    to->col_idx[p] = column;
    values_of<T>(to)[p] = values_of<T>(from)[k];
}

// Mirrors each row within its own range. Entry counts per row do not change, which is why the row
// pointers can be copied as they are.
velm_object *flipped_columns(const velm_object *A)
{
    const crs_record *from = record_of(A);
    const int32_t rows = rows_of(A), cols = cols_of(A);
    crs_record *to = velm_crs_allocate(A->precision, rows, from->nnz);
    if (!to) return nullptr;
    memcpy(to->row_ptr, from->row_ptr, ((size_t)rows + 1) * sizeof(int32_t));
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        for (int32_t i = 0; i < rows; ++i) {
            const int32_t s = from->row_ptr[i], e = from->row_ptr[i + 1];
            // Entries are written back to front as their columns are mirrored, so a row with
            // ascending columns stays ascending. With 5 columns and a row at positions 4 to 6
            // holding columns 0, 2, 3, position 4 goes to 6 as column 4, 5 stays as column 2, and
            // 6 goes to 4 as column 1.
            for (int32_t p = s; p < e; ++p)
                copy_entry<T>(from, p, to, s + e - 1 - p, cols - 1 - from->col_idx[p]);
        }
        return 0;
    });
    return new_crs_matrix(A->precision, A->format_id, rows, cols, to);
}

velm_object *flipped_rows(const velm_object *A)
{
    const crs_record *from = record_of(A);
    const int32_t rows = rows_of(A);
    crs_record *to = velm_crs_allocate(A->precision, rows, from->nnz);
    if (!to) return nullptr;
    const size_t size = (size_t)velm_element_size(A->precision);
    to->row_ptr[0] = 0;
    // Rows are taken from last to first and the pointers rebuilt as a running sum: row counts 2,
    // 0, 3 give pointers 0, 3, 3, 5. Columns and order within a row do not change, so whole rows
    // are copied as bytes, whatever the precision.
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t source = rows - 1 - i;
        const int32_t s = from->row_ptr[source], count = from->row_ptr[source + 1] - s;
        const int32_t p = to->row_ptr[i];
        to->row_ptr[i + 1] = p + count;
        memcpy(to->col_idx + p, from->col_idx + s, (size_t)count * sizeof(int32_t));
        memcpy(static_cast<char *>(to->values) + (size_t)p * size,
               static_cast<const char *>(from->values) + (size_t)s * size, (size_t)count * size);
    }
    return new_crs_matrix(A->precision, A->format_id, rows, cols_of(A), to);
}

// The vector v on diagonal k of a square matrix of order length + |k|.
velm_object *diagonal_matrix(const velm_object *v, int32_t k)
{
    const int32_t length = v->u.vector.length;
    // Computed in 64 bits because negating the smallest int32_t, or adding the length, can leave
    // the 32-bit range.
    const int64_t order = (int64_t)length + (k < 0 ? -(int64_t)k : (int64_t)k);
    if (order > INT32_MAX) {
        velm::report_from("diag", "matrix order too large");
        return nullptr;
    }
    const int32_t n = (int32_t)order;
    crs_record *record = velm_crs_allocate(v->precision, n, length);
    if (!record) return nullptr;
    int32_t count = 0;
    record->row_ptr[0] = 0;
    for (int32_t r = 0; r < n; ++r) {
        // Row r holds an entry only if column r + k exists. For length 3 and k = -2 the order is
        // 5: rows 0 and 1 stay empty and rows 2 to 4 get columns 0 to 2. Exactly length rows
        // qualify, so count ends at length. The sum is 64-bit because r + k may pass INT32_MAX.
        const int64_t column = (int64_t)r + k;
        if (column >= 0 && column < n) record->col_idx[count++] = (int32_t)column;
        record->row_ptr[r + 1] = count;
    }
    // Entries were laid out in row order, which is also the order of the vector's elements, so the
    // values copy over in one block.
    memcpy(record->values, v->u.vector.data,
           (size_t)length * (size_t)velm_element_size(v->precision));
    return new_crs_matrix(v->precision, crs_format_id(), n, n, record);
}

// Wraps the scalar in a temporary vector of length 1 to reuse diagonal_matrix. That copies the
// value into its own record, so the vector can be freed on success and failure alike.
velm_object *diagonal_of_scalar(const velm_object *x, int32_t k)
{
    velm_object *v = velm_object_new_column_vector(x->precision, 1);
    if (!v) return nullptr;
    // The members of the scalar union share one address, so copying the element size from its
    // start takes the right value for the precision.
    memcpy(v->u.vector.data, &x->u.scalar, (size_t)velm_element_size(x->precision));
    velm_object *result = diagonal_matrix(v, k);
    velm_object_free(v);
    return result;
}

velm_object *main_diagonal(const velm_object *A)
{
    // A matrix that is not square has as many diagonal elements as its shorter side: 3 x 5 gives
    // 3.
    const int32_t length = rows_of(A) < cols_of(A) ? rows_of(A) : cols_of(A);
    velm_object *d = velm_object_new_column_vector(A->precision, length);
    if (!d) return nullptr;
    const crs_record *record = record_of(A);
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T *out = static_cast<T *>(d->u.vector.data);
        for (int32_t i = 0; i < length; ++i) {
            // Set first, so a row without a stored diagonal entry yields zero. The scan does not
            // rely on sorted columns and stops at the first match.
            out[i] = T{};
            for (int32_t k = record->row_ptr[i]; k < record->row_ptr[i + 1]; ++k)
                if (record->col_idx[k] == i) {
                    out[i] = values_of<T>(record)[k];
                    break;
                }
        }
        return 0;
    });
    return d;
}

// The format test of the functions that read the private record.
bool in_crs_format(const velm_object *A, const char *function)
{
    // Must pass before record_of is used, since the storage of another format is not a crs_record.
    if (is_crs_matrix(A)) return true;
    velm::report_from("rowsparse_op", "%s: not in the CRS format", function);
    return false;
}

} // namespace

extern "C" VELM_EXPORT int velm_crs_func_zeros_1(int, module_arg *argv)
{
    const velm_object *n = argv[0].object;
    printf("velm_crs_func_zeros_1(0x%lx)\n", address(n));
    if (!is_scalar(n)) return -1;
    if (!is_integer(n)) {
        velm::report_from("zeros", "argument must be integer");
        return -1;
    }
    const int32_t order = integer_value(n);
    if (order <= 0) {
        velm::report_from("zeros", "invalid dimension");
        return -1;
    }
    return guarded("zeros", -1, [&] { return store(&argv[1], zeros(order, order)); });
}

extern "C" VELM_EXPORT int velm_crs_func_zeros_2(int, module_arg *argv)
{
    const velm_object *m = argv[0].object, *n = argv[1].object;
    printf("velm_crs_func_zeros_2(0x%lx, 0x%lx)\n", address(m), address(n));
    if (!is_scalar(m) || !is_scalar(n)) return -1;
    // The first argument is checked completely before the second, so zeros(0, 2.5) reports the
    // first dimension and not the type of the second.
    if (!is_integer(m)) {
        velm::report_from("zeros", "1st argument must be integer");
        return -1;
    }
    if (integer_value(m) <= 0) {
        velm::report_from("zeros", "1st dimension is invalid");
        return -1;
    }
    if (!is_integer(n)) {
        velm::report_from("zeros", "2nd argument must be integer");
        return -1;
    }
    if (integer_value(n) <= 0) {
        velm::report_from("zeros", "2nd dimension is invalid");
        return -1;
    }
    return guarded("zeros", -1,
                   [&] { return store(&argv[2], zeros(integer_value(m), integer_value(n))); });
}

extern "C" VELM_EXPORT int velm_crs_func_eye(int, module_arg *argv)
{
    const velm_object *n = argv[0].object;
    printf("velm_crs_func_eye(0x%lx)\n", address(n));
    if (!is_scalar(n)) return -1;
    if (!is_integer(n)) {
        velm::report_from("rowsparse_op", "eye: operand must be integer");
        return -1;
    }
    const int32_t order = integer_value(n);
    // Order 0 is accepted, unlike in zeros: the loop below does nothing and the closing pointer
    // sets row_ptr[0] to 0.
    if (order < 0) {
        velm::report_from("rowsparse_op", "eye: invalid order");
        return -1;
    }
    crs_record *record = velm_crs_allocate(VELM_PREC_DOUBLE, order, order);
    if (!record) return -1;
    for (int32_t i = 0; i < order; ++i) {
        values_of<double>(record)[i] = 1.0;
        record->row_ptr[i] = i;
        record->col_idx[i] = i;
    }
    // The loop sets only the start of each row; this closes the last one, and must equal the entry
    // count.
    record->row_ptr[order] = order;
    return store(&argv[1], new_crs_matrix(VELM_PREC_DOUBLE, crs_format_id(), order, order, record));
}

extern "C" VELM_EXPORT int velm_crs_func_fliplr(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_crs_func_fliplr(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    if (!in_crs_format(A, "fliplr")) return -1;
    return store(&argv[1], flipped_columns(A));
}

extern "C" VELM_EXPORT int velm_crs_func_flipud(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_crs_func_flipud(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    if (!in_crs_format(A, "flipud")) return -1;
    return store(&argv[1], flipped_rows(A));
}

extern "C" VELM_EXPORT int velm_crs_func_diag_1(int, module_arg *argv)
{
    const velm_object *v = argv[0].object;
    printf("velm_crs_func_diag_1(0x%lx)\n", address(v));
    if (!is_vector(v)) return -1;
    return store(&argv[1], diagonal_matrix(v, 0));
}

extern "C" VELM_EXPORT int velm_crs_func_diag_2(int, module_arg *argv)
{
    const velm_object *v = argv[0].object, *k = argv[1].object;
    printf("velm_crs_func_diag_2(0x%lx, 0x%lx)\n", address(v), address(k));
    if ((!is_vector(v) && !is_scalar(v)) || !is_scalar(k)) return -1;
    if (!is_integer(k)) {
        velm::report_from("diag", "2nd argument must be integer");
        return -1;
    }
    const int32_t offset = integer_value(k);
    // A scalar has no vector length or data to read, so it takes the wrapping route; with offset 2
    // it gives a 3 x 3 matrix with one entry at row 0, column 2.
    return store(&argv[2],
                 is_scalar(v) ? diagonal_of_scalar(v, offset) : diagonal_matrix(v, offset));
}

extern "C" VELM_EXPORT int velm_crs_func_diagvec(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_crs_func_diagvec(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    if (!in_crs_format(A, "diagvec")) return -1;
    return store(&argv[1], main_diagonal(A));
}

extern "C" VELM_EXPORT int velm_crs_func_nnz(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_crs_func_nnz(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    if (!in_crs_format(A, "nnz")) return -1;
    // Reports stored entries, not values that differ from zero: diag of a vector 1, 0, 2 stores
    // the zero as well and counts 3.
    return store(&argv[1], velm_object_new_int(record_of(A)->nnz));
}
