// Creation and release of compressed-row records.
#include <cstdint>
#include <cstdlib>

#include "rowsparse_internal.h"
#include "velm/crs_record_alloc.h"

namespace rowsparse {

// Passes creation, wrapping and release of compressed-row records on to velm_crs and trims a
// record's arrays in place. velm_crs_allocate turns a failed status into a message or a trap
// before it hands on the record pointer.
void release_record(crs_record *record)
{
    velm_crs::release(record);
}

velm_object *new_crs_matrix(int precision, int format_id, int32_t rows, int32_t cols,
                            crs_record *record)
{
    return velm_crs::new_matrix(precision, format_id, rows, cols, record);
}

bool shrink_record(crs_record *record, int precision, int32_t count)
{
    // Never asks for zero bytes: realloc with size 0 may free the block and return null, which
    // would read as a failure.
    const size_t room = count > 0 ? (size_t)count : 1;
    void *values = realloc(record->values, room * (size_t)velm_element_size(precision));
    if (!values) return false;
    // Stored at once, since realloc has given up the old block; if the columns then fail, the
    // record still owns two live arrays.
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
    const velm_crs::allocation a = velm_crs::allocate(precision, rows, nnz);
    if (a.status == velm_crs::alloc_status::out_of_memory)
        velm::report_from("rowsparse", "out of memory");
    if (a.status == velm_crs::alloc_status::unknown_precision) trap("rowsparse_alloc", __LINE__);
    return a.record;
}
