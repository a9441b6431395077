// Values: what evaluating an expression yields. A value names a variable
// (a client's or a temporary) and may carry a modifier that is applied only
// when an object is needed.
#pragma once

#include <array>
#include <cstdint>

#include "velm/velm.h"

namespace velm {

struct value {
    char name[64];
    int32_t temporary; // non-zero while the value owns the temporary variable
    modifier *mod;     // null when nothing is recorded
};

// A value naming the variable; with the flag set and the variable bound, the
// "bound to" trace is printed. Null when out of memory.
value *value_new(const char *name, int temporary);
void value_free(value *v);
void value_list_free(value **values, int count);

// Binds the object to a new temporary and returns a value owning it; the
// object is freed and null returned when no temporary name is left.
value *bind_temporary(velm_object *object);

// The variable's object as it stands (modifier not applied), or null.
velm_object *value_object(const value *v);

// The value's object with its modifier applied, owned by the caller: a new
// object with a modifier; a temporary's own object, detached; a copy of a
// named variable's object. Null when the variable is unbound or a step failed.
velm_object *value_get_modified_object(value *v);

// As value_get_modified_object, reporting an unbound variable.
velm_object *value_take_object(value *v);

// Records a subscript of count index lists on the value. The lists are taken
// over in every case (stored, composed into the existing ones, or freed).
int value_append_subscript(value *v, int count, clist **lists);

// Shape (three extents) of an object seen through a modifier: subscript
// lengths replace extents and a transpose swaps the first two. Index lists
// receive the object's defaults.
std::array<int64_t, 3> value_shape(const velm_object *object, const modifier *mod);

// Extent of dimension d (0-based) of an object that takes a subscript; 0
// for kinds and dimensions that have none.
int32_t subscript_extent(const velm_object *object, int d);

// Number of index lists a subscript of this kind of object takes, 0 when
// the kind cannot be subscripted.
int subscript_rank(int kind);

// Whether the object takes a subscript of n index lists; reports why not.
bool subscript_fits(const velm_object *object, int n);

// Gives the list the defaults 0 .. extent-1 and checks that it selects at
// least one position, all within them; reports "subscript index out of
// range" for dimension d (0-based) otherwise.
bool list_within(clist *list, int32_t extent, int d);

// "1st", "2nd", "3rd" or "<unknown>" for a 0-based dimension.
const char *dimension_name(int d);

} // namespace velm
