// Brace construction of vectors, matrices and cubic arrays, and ranges.
#pragma once

#include "parser/syntax_tree.h"
#include "velm/velm.h"

namespace velm {

// The items stacked (direction 4, column vector kind) or joined side by
// side (direction 8, row vector kind): a scalar, vector or matrix owned by
// the caller, or null after a message.
velm_object *new_array(expression *const *items, int count, int direction);

// The items as the layers of a cubic array, or null.
velm_object *new_cubic_array(expression *const *items, int count);

// A range of two int or long scalar bounds, or null.
velm_object *new_range(const expression *start, const expression *end);

} // namespace velm
