// Allocation of dense records, shared by the dense format and densekit.
#include "velm/dense_record.h"

#include <cstdlib>

namespace velm_dense {

int64_t element_count(int precision, int64_t rows, int64_t cols)
{
    int size = velm_element_size(precision);
    if (size == 0 || rows < 0 || cols < 0) return -1;
    if (rows != 0 && cols > INT64_MAX / size / rows) return -1;
    return rows * cols;
}

allocation allocate(int precision, int64_t count, bool clear)
{
    allocation result;
    int size = velm_element_size(precision);
    if (size == 0) {
        result.status = alloc_status::unknown_precision;
        return result;
    }
    if (count < 0 || count > INT64_MAX / size) {
        result.status = alloc_status::too_large;
        return result;
    }
    result.bytes = (size_t)count * (size_t)size;
    // The server's memory policy admits the element array (and gives an
    // empty matrix one too); its refusal carries its own message.
    void *values = clear ? velm_calloc(count, size, "dense matrix")
                         : velm_malloc(count * size, "dense matrix");
    if (!values) {
        result.status = alloc_status::refused;
        return result;
    }
    auto *storage = static_cast<dense_storage *>(malloc(sizeof(dense_storage)));
    if (!storage) {
        free(values);
        result.status = alloc_status::out_of_memory;
        return result;
    }
    storage->values = values;
    result.storage = storage;
    return result;
}

void release(dense_storage *storage)
{
    if (!storage) return;
    free(storage->values);
    free(storage);
}

} // namespace velm_dense
