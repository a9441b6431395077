// Construction of dense records and matrices.
#include "velm/dense_record.h"

#include <cstdlib>

namespace velm_dense {

int64_t element_count(int precision, int64_t rows, int64_t cols)
{
    int size = velm_element_size(precision);
    if (size == 0 || rows < 0 || cols < 0) return -1;
    // Divides instead of multiplying so that the test cannot overflow. For 8-byte elements,
    // 2147483647 x 2147483647 is refused: the count, about 4.6e18, fits in int64_t, but its bytes
    // do not.
    if (rows != 0 && cols > INT64_MAX / size / rows) return -1;
    return rows * cols;
}

allocation allocate(int precision, int64_t count, bool clear, const char *what)
{
    allocation result;
    int size = velm_element_size(precision);
    if (size == 0) {
        result.status = alloc_status::unknown_precision;
        return result;
    }
    // Checked again because count may not come from element_count; a -1 from there also ends as
    // too_large.
    if (count < 0 || count > INT64_MAX / size) {
        result.status = alloc_status::too_large;
        return result;
    }
    // Set before the request, so a caller can still report the size after a refusal.
    result.bytes = (size_t)count * (size_t)size;
    // The server's memory policy admits the element array (and gives an
    // empty matrix one too); its refusal carries its own message.
    void *values = clear ? velm_calloc(count, size, what) : velm_malloc(count * size, what);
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

matrix new_matrix(int precision, int format_id, int32_t rows, int32_t cols, bool clear,
                  const char *what)
{
    matrix result;
    // With the shape settled here, a negative count below can only mean that the size is too
    // large.
    if (velm_element_size(precision) == 0 || rows < 0 || cols < 0) {
        result.status = alloc_status::invalid_shape;
        return result;
    }
    const int64_t count = element_count(precision, rows, cols);
    if (count < 0) {
        result.status = alloc_status::too_large;
        return result;
    }
    const allocation a = allocate(precision, count, clear, what);
    result.bytes = a.bytes;
    if (!a.storage) {
        result.status = a.status;
        return result;
    }
    // The object is made last. Until the record is attached to it, this function owns the record
    // and has to release it on failure.
    velm_object *object = velm_object_new_matrix(precision, format_id, rows, cols);
    if (!object) {
        release(a.storage);
        result.status = alloc_status::no_object;
        return result;
    }
    object->u.matrix.storage = a.storage;
    result.object = object;
    return result;
}

void release(dense_storage *storage)
{
    if (!storage) return;
    free(storage->values);
    free(storage);
}

} // namespace velm_dense
