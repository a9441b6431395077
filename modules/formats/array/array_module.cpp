// The module "array": registers the dense column-major storage format and
// holds the operations that create, copy and release its records.
#include <cstdio>
#include <cstring>

#include "dense_format.h"

namespace array {

namespace {

int64_t element_count_of(const velm_object *matrix)
{
    return element_count(matrix->precision, matrix->u.matrix.rows, matrix->u.matrix.cols);
}

} // namespace

int proc_new(velm_object *object)
{
    int64_t count = element_count_of(object);
    if (count < 0) {
        velm::report_from(module_name, "proc_new: invalid matrix size %d x %d",
                          object->u.matrix.rows, object->u.matrix.cols);
        return -1;
    }
    dense_storage *storage = allocate_storage(object->precision, count, true);
    if (!storage) return -1;
    release_storage(storage_of(object));
    object->u.matrix.storage = storage;
    return 0;
}

int proc_free(velm_object *object)
{
    release_storage(storage_of(object));
    object->u.matrix.storage = nullptr;
    return 0;
}

int proc_dup(velm_object *source, velm_object *destination, int copy)
{
    const dense_storage *from = storage_of(source);
    int64_t count = element_count_of(source);
    if (!from || count < 0) {
        velm::report_from(module_name, "proc_dup: invalid source matrix (0x%lx)", address(source));
        return -1;
    }
    dense_storage *storage = allocate_storage(source->precision, count, false);
    if (!storage) return -1;
    if (copy && count > 0)
        memcpy(storage->values, from->values,
               (size_t)count * (size_t)velm_element_size(source->precision));
    destination->u.matrix.storage = storage;
    return 0;
}

} // namespace array

extern "C" VELM_EXPORT void init_array(void)
{
    static const format_proc_table dense_table = {
        array::proc_new,    array::proc_recv,      array::proc_send,     array::proc_free,
        array::proc_dup,    array::proc_pconv,     array::proc_to_dense, nullptr,
        array::proc_assign, array::proc_subscript, array::proc_pprint,
    };
    int id = velm_register_format(VELM_DENSE_FORMAT_NAME, &dense_table);
    if (id < 0) {
        velm::report_from(array::module_name, "cannot register the format \"%s\"",
                          VELM_DENSE_FORMAT_NAME);
        return;
    }
    // A directory listed twice in the module path registers the format
    // again; the server's searches find the first registration, so that is
    // the id the format keeps using.
    array::set_dense_format_id(velm_find_format_id(VELM_DENSE_FORMAT_NAME));
    velm_register_module("array", nullptr, nullptr, nullptr, nullptr);
}
