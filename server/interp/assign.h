// Storing values into variables: whole assignment and element stores.
#pragma once

#include "interp/value.h"
#include "velm/velm.h"

namespace velm {

// Stores the value into the variable: wholly (count 0) or at the elements
// the index lists select (they hold their defaults already); 0 or -1.
int do_assign(const char *name, clist **lists, int count, value *source);

// Element store into a row or column vector: the positions of list 0
// receive the source's elements (a scalar's value, or a vector's elements
// selected by the modifier's list), negated or conjugated as the modifier
// says; 0 or -1.
int do_assign_vector(velm_object *target, clist **lists, int count, velm_object *source,
                     const modifier *mod);

} // namespace velm
