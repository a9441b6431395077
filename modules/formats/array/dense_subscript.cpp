// Subscript of a dense matrix: the elements at the listed rows and columns.
// A 1 x 1 selection gives a scalar, a single row a row vector, a single
// column a column vector, anything else a dense matrix.
#include <cstring>
#include <vector>

#include "dense_format.h"
#include "index_positions.h"

namespace array {

namespace {

// The 1 x 1 test must come first, since such a selection would also pass the row vector test. The
// dense result is not cleared because the caller overwrites each of its elements.
velm_object *new_result(const velm_object *matrix, int32_t rows, int32_t cols)
{
    int precision = matrix->precision;
    if (rows == 1 && cols == 1) return velm_object_new_scalar(precision);
    if (rows == 1) return velm_object_new_row_vector(precision, cols);
    if (cols == 1) return velm_object_new_column_vector(precision, rows);
    return new_dense_matrix(precision, rows, cols, false);
}

// For a scalar the address lies inside the result object itself, so it lives as long as the object
// and must not be freed on its own.
void *result_elements(velm_object *result)
{
    switch (result->kind) {
    case VELM_KIND_SCALAR: return &result->u.scalar;
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR: return result->u.vector.data;
    default: return storage_of(result)->values;
    }
}

// True when the positions are first, first+1, ..., so a column's selected
// part is one contiguous block.
bool consecutive(const std::vector<int32_t> &positions)
{
    // A single position counts as a run because the loop never starts. Positions 2, 3, 4 pass; 2,
    // 4 and 3, 2 and the repeat 2, 2 do not.
    for (size_t k = 1; k < positions.size(); ++k)
        if (positions[k] != positions[k - 1] + 1) return false;
    return true;
}

} // namespace

// Gathers and checks both position lists before allocating, then fills the result column by column
// in list order. Repeated positions are copied once per mention, and the caller owns the returned
// object.
velm_object *proc_subscript(velm_object *object, clist **lists)
{
    const dense_storage *storage = storage_of(object);
    const int32_t rows = object->u.matrix.rows, cols = object->u.matrix.cols;
    std::vector<int32_t> row_positions, col_positions;
    // The tests run left to right, so lists is known to be non-null before its two entries are
    // read.
    if (!storage || !lists || !positions_within(lists[0], rows, row_positions) ||
        !positions_within(lists[1], cols, col_positions)) {
        velm::report_from(module_name, "proc_subscript: subscript out of range");
        return nullptr;
    }
    if (row_positions.empty() || col_positions.empty()) {
        velm::report_from(module_name, "proc_subscript: empty subscript");
        return nullptr;
    }
    // Repeats can make a list longer than the matrix extent, so the sizes are checked before they
    // are narrowed to int32_t.
    if (row_positions.size() > INT32_MAX || col_positions.size() > INT32_MAX) {
        velm::report_from(module_name, "proc_subscript: subscript too long");
        return nullptr;
    }
    const auto selected_rows = (int32_t)row_positions.size();
    const auto selected_cols = (int32_t)col_positions.size();
    velm_object *result = new_result(object, selected_rows, selected_cols);
    if (!result) return nullptr;
    void *target = result_elements(result);
    // Without an element array there is nowhere to copy to, and the new object would leak if it
    // were not freed here.
    if (!target) {
        velm_object_free(result);
        return nullptr;
    }

    const size_t size = (size_t)velm_element_size(object->precision);
    const char *source = static_cast<const char *>(storage->values);
    char *out = static_cast<char *>(target);
    const bool row_run = consecutive(row_positions);
    for (int32_t column_index : col_positions) {
        // The casts widen before multiplying, so large matrices do not overflow 32 bits. With 5
        // rows of 8-byte elements, column 2 starts at byte 80.
        const char *column = source + (size_t)column_index * (size_t)rows * size;
        if (row_run) {
            // Rows 1 to 3 of 8-byte elements become one copy of 24 bytes from offset 8 of the
            // column.
            memcpy(out, column + (size_t)row_positions[0] * size, row_positions.size() * size);
            out += row_positions.size() * size;
            continue;
        }
        for (int32_t row_index : row_positions) {
            memcpy(out, column + (size_t)row_index * size, size);
            out += size;
        }
    }
    return result;
}

} // namespace array
