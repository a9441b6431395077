// Helpers shared by the units of the jagdiag module.
#pragma once

#include <cstdint>

#include "velm/diag.h"
#include "velm/jds_record.h"

namespace jagdiag {

using velm::address;
using velm::trap;

inline jds_storage *record_of(const velm_object *matrix)
{
    return static_cast<jds_storage *>(matrix->u.matrix.storage);
}

inline int32_t rows_of(const velm_object *m)
{
    return m->u.matrix.rows;
}

// Frees a record and its arrays (null allowed).
void release_record(jds_storage *record);

} // namespace jagdiag
