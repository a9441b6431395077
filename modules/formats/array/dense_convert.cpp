// Precision widening of dense matrices and the (trivial) conversion of a
// dense matrix to dense.
#include <cstring>

#include "dense_format.h"
#include "velm_elements/precision_widening.h"

namespace array {

using namespace velm_elements;

// Builds a second record at the new precision and swaps it in only once the elements are
// converted, so the object keeps its old storage on each failure path. The precision field is not
// written here: on success the storage is already wider while object->precision still holds the
// old value.
int proc_pconv(velm_object *object, int precision)
{
    if (object->precision == precision) return 0;
    if (!is_widening(object->precision, precision)) {
        velm::report_from(module_name, "proc_pconv: cannot convert precision %d to %d",
                          object->precision, precision);
        return -1;
    }
    const dense_storage *old_storage = storage_of(object);
    // Counted with the target precision, so the byte-size check covers the wider elements about to
    // be allocated.
    int64_t count = element_count(precision, object->u.matrix.rows, object->u.matrix.cols);
    if (!old_storage || count < 0) {
        velm::report_from(module_name, "proc_pconv: invalid matrix (0x%lx)", address(object));
        return -1;
    }
    dense_storage *storage = allocate_storage(precision, count, false);
    if (!storage) return -1;
    widen_elements(object->precision, precision, old_storage->values, storage->values, count);
    // The old record is the source of widen_elements, so it can go only after that call.
    release_storage(storage_of(object));
    object->u.matrix.storage = storage;
    return 0;
}

int proc_to_dense(velm_object *source, velm_object *destination)
{
    // The destination is a fresh dense matrix of the source's precision and shape.
    if (source->precision != destination->precision ||
        source->u.matrix.rows != destination->u.matrix.rows ||
        source->u.matrix.cols != destination->u.matrix.cols) {
        velm::report_from(module_name, "proc_to_dense: shape or precision mismatch");
        return -1;
    }
    // Clearing the pointer after the release keeps proc_dup, and the owner if the copy fails, from
    // meeting freed storage.
    release_storage(storage_of(destination));
    destination->u.matrix.storage = nullptr;
    return proc_dup(source, destination, 1);
}

} // namespace array
