// Creation and release of compressed-row records.
#include <cstdint>
#include <cstdlib>

#include "rowsparse_internal.h"

namespace rowsparse {

namespace {

constexpr const char *unit = "rowsparse_alloc";

// Bytes of count items of size bytes each, or -1 when that overflows.
int64_t array_bytes(int64_t count, int64_t size)
{
    if (count < 0 || size <= 0 || count > INT64_MAX / size) return -1;
    return count * size;
}

} // namespace

void release_record(crs_record *record)
{
    if (!record) return;
    free(record->values);
    free(record->row_ptr);
    free(record->col_idx);
    free(record);
}

velm_object *new_crs_matrix(int precision, int format_id, int32_t rows, int32_t cols,
                            crs_record *record)
{
    velm_object *matrix = velm_object_new_matrix(precision, format_id, rows, cols);
    if (!matrix) {
        release_record(record);
        return nullptr;
    }
    matrix->u.matrix.storage = record;
    return matrix;
}

bool shrink_record(crs_record *record, int precision, int32_t count)
{
    const size_t room = count > 0 ? (size_t)count : 1;
    void *values = realloc(record->values, room * (size_t)velm_element_size(precision));
    if (!values) return false;
    record->values = values;
    void *columns = realloc(record->col_idx, room * sizeof(int32_t));
    if (!columns) return false;
    record->col_idx = static_cast<int32_t *>(columns);
    return true;
}

} // namespace rowsparse

using namespace rowsparse;

extern "C" VELM_EXPORT crs_record *velm_crs_allocate(int precision, int32_t rows, int32_t nnz)
{
    const int64_t room = nnz > 1 ? nnz : 1;
    const int size = velm_element_size(precision);
    const int64_t pointer_bytes = array_bytes((int64_t)rows + 1, sizeof(int32_t));
    const int64_t column_bytes = array_bytes(room, sizeof(int32_t));
    const int64_t value_bytes = size == 0 ? 0 : array_bytes(room, size);
    if (rows < 0 || nnz < 0 || pointer_bytes < 0 || column_bytes < 0 || value_bytes < 0) return nullptr;
    // The three arrays together must fit: lazily committed memory would
    // otherwise only run out while they are being filled. The memory policy
    // prints its refusal.
    if (!velm_memory_admit(pointer_bytes + column_bytes + value_bytes, "compressed-row matrix"))
        return nullptr;
    crs_record *record = static_cast<crs_record *>(calloc(1, sizeof(crs_record)));
    if (!record) {
        report("rowsparse: out of memory\n");
        return nullptr;
    }
    record->nnz = nnz;
    record->row_ptr = static_cast<int32_t *>(velm_malloc(pointer_bytes, "row pointers"));
    record->col_idx = static_cast<int32_t *>(velm_malloc(column_bytes, "column indices"));
    bool ok = record->row_ptr && record->col_idx;
    if (size == 0) {
        trap(unit, __LINE__);
    } else {
        record->values = velm_malloc(value_bytes, "values");
        ok = ok && record->values;
    }
    if (!ok) {
        release_record(record);
        return nullptr;
    }
    return record;
}
