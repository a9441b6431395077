// The conjgrad module's solve step: A X = B by conjugate gradient, column by
// column, with the kit record laid over A's arrays.
#pragma once

#include "velm/velm.h"

namespace conjgrad {

enum class storage { dense, crs };

// X with A X = B for a square double A in the given storage and B a column
// vector, a row vector or a dense matrix of doubles; a new object of B's
// kind and shape, or null after the failure's message.
velm_object *solve_1(storage format, const velm_object *A, const velm_object *B);

} // namespace conjgrad
