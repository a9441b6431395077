// Allocation and release of dense records.
#include <cstdio>
#include <cstdlib>

#include "dense_format.h"
#include "velm/dense_record.h"
#include "velm/diag.h"

namespace array {

namespace {
// Negative means not known yet; either the setter or the first lookup fills it in.
int registered_dense_id = -1;
}

int dense_format_id()
{
    // A negative lookup result does not count as known, so the next call searches again.
    if (registered_dense_id < 0) registered_dense_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    return registered_dense_id;
}

// Storing a negative id brings back the lookup by name on the next dense_format_id call.
void set_dense_format_id(int id)
{
    registered_dense_id = id;
}

// A 3 x 4 matrix gives 12. With zero rows the result is 0 for any non-negative column count of a
// known precision, so callers must test for a negative value, not for zero.
int64_t element_count(int precision, int64_t rows, int64_t cols)
{
    return velm_dense::element_count(precision, rows, cols);
}

// Turns the allocation status into the module's message. The storage is null unless the status is
// ok, so one return serves every case, and the caller owns the record and gives it back through
// release_storage.
dense_storage *allocate_storage(int precision, int64_t count, bool clear)
{
    const velm_dense::allocation a = velm_dense::allocate(precision, count, clear);
    switch (a.status) {
    case velm_dense::alloc_status::ok: break;
    case velm_dense::alloc_status::invalid_shape:
    case velm_dense::alloc_status::unknown_precision:
        velm::report_from(module_name, "unknown precision %d", precision);
        break;
    case velm_dense::alloc_status::too_large:
        velm::report_from(module_name, "matrix too large");
        break;
    // Silent because the memory policy has already printed its reason; a second message would only
    // repeat the failure.
    case velm_dense::alloc_status::refused: break;
    case velm_dense::alloc_status::out_of_memory:
    case velm_dense::alloc_status::no_object:
        // The figure is the size of the element array, 96 bytes for 12 doubles, even when it was
        // the small record around it that could not be allocated.
        velm::report_from(module_name, "out of memory (%zu bytes)", a.bytes);
        break;
    }
    return a.storage;
}

void release_storage(dense_storage *storage)
{
    velm_dense::release(storage);
}

velm_object *new_dense_matrix(int precision, int32_t rows, int32_t cols, bool clear)
{
    const velm_dense::matrix m =
        velm_dense::new_matrix(precision, dense_format_id(), rows, cols, clear);
    switch (m.status) {
    case velm_dense::alloc_status::ok: break;
    case velm_dense::alloc_status::invalid_shape:
    case velm_dense::alloc_status::unknown_precision:
    case velm_dense::alloc_status::too_large:
        velm::report_from(module_name, "invalid matrix size %d x %d", rows, cols);
        break;
    case velm_dense::alloc_status::refused: break;
    case velm_dense::alloc_status::out_of_memory:
        velm::report_from(module_name, "out of memory (%zu bytes)", m.bytes);
        break;
    case velm_dense::alloc_status::no_object:
        velm::report_from(module_name, "out of memory");
        break;
    }
    return m.object;
}

} // namespace array
