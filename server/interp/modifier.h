// Modifier records: the lazily applied part of a value (subscript lists and
// the conjugate, transpose and negate flags). The modifier_apply_* family is
// declared in velm/velm.h, where modules see it.
#pragma once

#include "velm/velm.h"

extern "C" {
// A modifier with no index lists and every flag clear; null when out of memory.
modifier *modifier_new(void);
// Frees the first count index lists and the record; null is accepted.
void modifier_free(modifier *mod);
}

namespace velm {

// A deep copy (index lists duplicated); null when out of memory.
modifier *modifier_duplicate(const modifier *mod);

} // namespace velm
