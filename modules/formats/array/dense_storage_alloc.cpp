// Allocation and release of dense records.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "dense_format.h"
#include "velm/diag.h"

namespace array {

namespace {
int registered_dense_id = -1;
}

int dense_format_id()
{
    if (registered_dense_id < 0) registered_dense_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    return registered_dense_id;
}

void set_dense_format_id(int id)
{
    registered_dense_id = id;
}

void report(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    velm::vreport_from("array", format, args);
    va_end(args);
}

int64_t element_count(int precision, int64_t rows, int64_t cols)
{
    int size = velm_element_size(precision);
    if (size == 0 || rows < 0 || cols < 0) return -1;
    if (rows != 0 && cols > INT64_MAX / size / rows) return -1;
    return rows * cols;
}

dense_storage *allocate_storage(int precision, int64_t count, bool clear)
{
    int size = velm_element_size(precision);
    if (size == 0) {
        report("unknown precision %d", precision);
        return nullptr;
    }
    if (count < 0 || (uint64_t)count > SIZE_MAX / (size_t)size) {
        report("matrix too large");
        return nullptr;
    }
    size_t bytes = (size_t)count * (size_t)size;
    auto *storage = static_cast<dense_storage *>(malloc(sizeof(dense_storage)));
    // One byte at least, so that an empty matrix still has an element array.
    void *values = clear ? calloc(bytes > 0 ? bytes : 1, 1) : malloc(bytes > 0 ? bytes : 1);
    if (!storage || !values) {
        free(storage);
        free(values);
        report("out of memory (%zu bytes)", bytes);
        return nullptr;
    }
    storage->values = values;
    return storage;
}

void release_storage(dense_storage *storage)
{
    if (!storage) return;
    free(storage->values);
    free(storage);
}

velm_object *new_dense_matrix(int precision, int32_t rows, int32_t cols, bool clear)
{
    int64_t count = element_count(precision, rows, cols);
    if (count < 0) {
        report("invalid matrix size %d x %d", rows, cols);
        return nullptr;
    }
    dense_storage *storage = allocate_storage(precision, count, clear);
    if (!storage) return nullptr;
    velm_object *matrix = velm_object_new_matrix(precision, dense_format_id(), rows, cols);
    if (!matrix) {
        release_storage(storage);
        report("out of memory");
        return nullptr;
    }
    matrix->u.matrix.storage = storage;
    return matrix;
}

} // namespace array
