// Construction of compressed-row records and matrices (velm/crs_record.h's
// layout): the one implementation behind rowsparse's exported
// velm_crs_allocate and the modules that build compressed-row results
// themselves. Link the static library velm_crs_record.
#pragma once

#include <cstdint>

#include "velm/crs_record.h"

namespace velm_crs {

// invalid_size: a negative size or arrays whose bytes cannot be represented
// (nothing printed); refused: the server's memory policy refused an array and
// has printed why; out_of_memory: the record itself could not be had;
// unknown_precision: the precision has no element size, so the record (if
// its index arrays were had) carries no values.
enum class alloc_status { ok, invalid_size, refused, out_of_memory, unknown_precision };

struct allocation {
    crs_record *record = nullptr;
    alloc_status status = alloc_status::ok;
};

// A record for rows rows and nnz entries (room for max(nnz, 1)); contents
// uninitialised. The three arrays are admitted together first. Prints nothing
// but the memory policy's refusal: the callers word the other failures.
allocation allocate(int precision, int32_t rows, int32_t nnz);

// Frees a record and its arrays (null allowed).
void release(crs_record *record);

// A new matrix object of the format carrying record (taken over); null, with
// the record released, when the object cannot be made.
velm_object *new_matrix(int precision, int format_id, int32_t rows, int32_t cols,
                        crs_record *record);

} // namespace velm_crs
