// Construction and release of compressed-row records.
#include "velm/crs_record_alloc.h"

#include <cstdlib>

namespace velm_crs {

namespace {

// Bytes of count items of size bytes each, or -1 when that overflows.
int64_t array_bytes(int64_t count, int64_t size)
{
    // The limit is divided because count * size could itself overflow; testing size first keeps
    // the divisor positive.
    if (count < 0 || size <= 0 || count > INT64_MAX / size) return -1;
    return count * size;
}

} // namespace

allocation allocate(int precision, int32_t rows, int32_t nnz)
{
    allocation result;
    // A zero-byte request may yield null, which would look like a failure, so an empty matrix gets
    // room for one entry.
    const int64_t room = nnz > 1 ? nnz : 1;
    const int size = velm_element_size(precision);
    const int64_t pointer_bytes = array_bytes((int64_t)rows + 1, sizeof(int32_t));
    const int64_t column_bytes = array_bytes(room, sizeof(int32_t));
    const int64_t value_bytes = size == 0 ? 0 : array_bytes(room, size);
    // The signs need their own tests: rows = -1 gives a pointer array of 0 bytes, not -1, and a
    // negative nnz is hidden by room being 1.
    if (rows < 0 || nnz < 0 || pointer_bytes < 0 || column_bytes < 0 || value_bytes < 0) {
        result.status = alloc_status::invalid_size;
        return result;
    }
    // The three arrays together must fit: lazily committed memory would
    // otherwise only run out while they are being filled.
    if (!velm_memory_admit(pointer_bytes + column_bytes + value_bytes, "compressed-row matrix")) {
        result.status = alloc_status::refused;
        return result;
    }
    // Zeroed so that release can take a partly built record: arrays not yet obtained are null, and
    // free ignores those.
    auto *record = static_cast<crs_record *>(calloc(1, sizeof(crs_record)));
    if (!record) {
        result.status = alloc_status::out_of_memory;
        return result;
    }
    record->nnz = nnz;
    record->row_ptr = static_cast<int32_t *>(velm_malloc(pointer_bytes, "row pointers"));
    record->col_idx = static_cast<int32_t *>(velm_malloc(column_bytes, "column indices"));
    bool ok = record->row_ptr && record->col_idx;
    // An unknown precision is not fatal here: with both index arrays present the record is
    // returned together with this status, so callers must look at the status and not only at the
    // pointer.
    if (size == 0) {
        result.status = alloc_status::unknown_precision;
    } else {
        record->values = velm_malloc(value_bytes, "values");
        ok = ok && record->values;
        if (!ok) result.status = alloc_status::refused;
    }
    if (!ok) {
        release(record);
        return result;
    }
    result.record = record;
    return result;
}

void release(crs_record *record)
{
    if (!record) return;
    free(record->values);
    free(record->row_ptr);
    free(record->col_idx);
    free(record);
}

// Ownership of record passes in at the call, so the caller must not release it afterwards,
// whichever way this ends.
velm_object *new_matrix(int precision, int format_id, int32_t rows, int32_t cols,
                        crs_record *record)
{
    velm_object *matrix = velm_object_new_matrix(precision, format_id, rows, cols);
    if (!matrix) {
        release(record);
        return nullptr;
    }
    matrix->u.matrix.storage = record;
    return matrix;
}

} // namespace velm_crs
