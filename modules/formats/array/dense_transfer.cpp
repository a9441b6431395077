// The dense format's part of an object transfer: the element array, column by
// column, in 32-bit items (float, int) or 64-bit items (double, long), two
// items per element for the complex precisions. No acknowledgement is
// exchanged around it: it is the last piece of the object.
#include "dense_format.h"

namespace array {

namespace {

struct wire_items {
    bool wide;     // 64-bit items
    int64_t count; // items on the wire
};

bool wire_layout(int precision, int64_t elements, wire_items *items)
{
    switch (precision) {
    case VELM_PREC_FLOAT:
    case VELM_PREC_INT: *items = {false, elements}; return true;
    case VELM_PREC_DOUBLE:
    case VELM_PREC_LONG: *items = {true, elements}; return true;
    case VELM_PREC_COMPLEX: *items = {false, 2 * elements}; return true;
    case VELM_PREC_DOUBLE_COMPLEX: *items = {true, 2 * elements}; return true;
    default: return false;
    }
}

} // namespace

int proc_recv(int sock, velm_object *object)
{
    int64_t count = element_count(object->precision, object->u.matrix.rows, object->u.matrix.cols);
    wire_items items{};
    if (count < 0 || !wire_layout(object->precision, count, &items)) {
        velm::report_from(module_name, "proc_recv: invalid %d x %d matrix of precision %d",
                          object->u.matrix.rows, object->u.matrix.cols, object->precision);
        return -1;
    }
    dense_storage *storage = allocate_storage(object->precision, count, false);
    if (!storage) return -1;
    int rc = items.wide ? recv_64_array(sock, storage->values, (size_t)items.count, 0)
                        : recv_32_array(sock, storage->values, (size_t)items.count, 0);
    if (rc < 0) {
        velm::report_from(module_name, "proc_recv: cannot receive the elements");
        release_storage(storage);
        return -1;
    }
    release_storage(storage_of(object));
    object->u.matrix.storage = storage;
    return 0;
}

int proc_send(int sock, velm_object *object)
{
    const dense_storage *storage = storage_of(object);
    int64_t count = element_count(object->precision, object->u.matrix.rows, object->u.matrix.cols);
    wire_items items{};
    if (!storage || count < 0 || !wire_layout(object->precision, count, &items)) {
        velm::report_from(module_name, "proc_send: invalid matrix (0x%lx)", address(object));
        return -1;
    }
    int rc = items.wide ? send_64_array(sock, storage->values, (size_t)items.count, 0)
                        : send_32_array(sock, storage->values, (size_t)items.count, 0);
    if (rc < 0) {
        velm::report_from(module_name, "proc_send: cannot send the elements");
        return -1;
    }
    return 0;
}

} // namespace array
