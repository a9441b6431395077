// Precision unification: the join of two precisions and the widening of an
// object to a joined precision.
#pragma once

#include "velm/velm.h"

namespace velm {

// The least precision both widen to (int < long < double < double complex,
// int < float < double, float < complex < double complex); 0 for an unknown
// code.
int join_precision(int a, int b);

// Widens the object in place to the precision (a range becomes a column
// vector of its values); 0, or -1 after a message.
int convert_precision(velm_object *object, int precision);

} // namespace velm
