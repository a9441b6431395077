// Construction of dense matrices and their private record (velm.h's
// dense_storage): the one implementation behind the dense format's own
// operations, densekit's exported velm_dense_allocate, the arithmetic
// modules' results and ludirect's work copies. Link the static library
// velm_dense_record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "velm/velm.h"

namespace velm_dense {

// Elements of a rows x cols matrix of the precision, or -1 when the precision
// is unknown, a dimension is negative or the byte size cannot be represented.
int64_t element_count(int precision, int64_t rows, int64_t cols);

// invalid_shape: unknown precision or a negative dimension; too_large: the
// byte size cannot be represented; refused: the server's memory policy
// refused the element array and has printed why; out_of_memory: the record
// itself could not be had; no_object: the server gave no matrix object.
enum class alloc_status {
    ok,
    invalid_shape,
    unknown_precision,
    too_large,
    refused,
    out_of_memory,
    no_object
};

struct allocation {
    dense_storage *storage = nullptr; // null unless status is ok
    alloc_status status = alloc_status::ok;
    size_t bytes = 0; // size of the element array asked for
};

// A record with an element array for count elements of the precision,
// zeroed when clear is set. The array has at least one byte, so that an empty
// matrix still has one; what names it to the memory policy. Prints nothing
// but the memory policy's refusal: the callers word the other failures.
allocation allocate(int precision, int64_t count, bool clear, const char *what = "dense matrix");

struct matrix {
    velm_object *object = nullptr; // null unless status is ok
    alloc_status status = alloc_status::ok;
    size_t bytes = 0; // size of the element array asked for
};

// A rows x cols matrix of the format (the dense format's id) with a record
// from allocate; the status says which step failed, in the order checked
// (shape, size, element array, record, object). Prints nothing but the
// memory policy's refusal.
matrix new_matrix(int precision, int format_id, int32_t rows, int32_t cols, bool clear,
                  const char *what = "dense matrix");

// Releases a record and its element array (null is ignored).
void release(dense_storage *storage);

} // namespace velm_dense
