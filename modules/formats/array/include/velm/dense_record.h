// Allocation of the dense format's private record (velm.h's dense_storage):
// the one implementation behind the format's own operations and densekit's
// exported velm_dense_allocate. Link the static library velm_dense_record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "velm/velm.h"

namespace velm_dense {

// Elements of a rows x cols matrix of the precision, or -1 when the precision
// is unknown, a dimension is negative or the byte size cannot be represented.
int64_t element_count(int precision, int64_t rows, int64_t cols);

// refused: the server's memory policy refused the element array and has
// printed why.
enum class alloc_status { ok, unknown_precision, too_large, refused, out_of_memory };

struct allocation {
    dense_storage *storage = nullptr; // null unless status is ok
    alloc_status status = alloc_status::ok;
    size_t bytes = 0; // size of the element array asked for
};

// A record with an element array for count elements of the precision,
// zeroed when clear is set. The array has at least one byte, so that an empty
// matrix still has one. Prints nothing but the memory policy's refusal: the
// callers word the other failures.
allocation allocate(int precision, int64_t count, bool clear);

// Releases a record and its element array (null is ignored).
void release(dense_storage *storage);

} // namespace velm_dense
