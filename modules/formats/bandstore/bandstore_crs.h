// Band to compressed-row: the entries that count as stored, row by row in
// ascending column order. An element is stored when any bit of it is set,
// so positive zero is dropped and negative zero kept.
#pragma once

#include "bandstore_internal.h"
#include "velm/crs_record.h"

namespace bandstore {

// Number of stored elements of a band matrix of a known precision.
int32_t count_stored(const velm_object *band);

// Grows record's col_idx and values to max(nnz, 1) entries of precision;
// false after a message when memory is refused.
bool make_room(crs_record *record, int precision, int32_t nnz);

// Writes row_ptr, col_idx, values and nnz of record (room for every stored
// element) from the band matrix.
void fill_crs(const velm_object *band, crs_record *record);

} // namespace bandstore
