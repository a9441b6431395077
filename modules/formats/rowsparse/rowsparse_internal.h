// Helpers shared by the units of the rowsparse module.
#pragma once

#include <cstdint>
#include <cstdio>
#include <new>

#include "velm/crs_record.h"
#include "velm/diag.h"
#include "velm_elements/element_types.h"

namespace rowsparse {

// The trap line, a message written exactly as given, and trace addresses.
using velm::address;
using velm::trap;

inline crs_record *record_of(const velm_object *matrix)
{
    return static_cast<crs_record *>(matrix->u.matrix.storage);
}

inline int32_t rows_of(const velm_object *m)
{
    return m->u.matrix.rows;
}
inline int32_t cols_of(const velm_object *m)
{
    return m->u.matrix.cols;
}

// True when the object is a matrix whose format is exactly "VELM:CRS".
bool is_crs_matrix(const velm_object *object);
int crs_format_id();

// Frees a record and its arrays (null allowed).
void release_record(crs_record *record);

// A new matrix object of this format carrying record (taken over); null,
// with the record released, when the object cannot be made.
velm_object *new_crs_matrix(int precision, int format_id, int32_t rows, int32_t cols,
                            crs_record *record);

// Shrinks values and col_idx to max(count, 1) elements; false when that fails.
bool shrink_record(crs_record *record, int precision, int32_t count);

// Runs body, turning exhausted memory inside the module's own containers
// into a failure with a message instead of letting it reach the server.
template <class R, class F> R guarded(const char *who, R failure, F &&body)
{
    try {
        return body();
    } catch (const std::bad_alloc &) {
        velm::report_from(who, "out of memory");
        return failure;
    }
}

template <class T> T *values_of(const crs_record *record)
{
    return static_cast<T *>(record->values);
}

} // namespace rowsparse
