// Values and the subscripts recorded on them.
#include "interp/value.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/names.h"
#include "core/var.h"
#include "interp/modifier.h"

namespace velm {

namespace {

// Creates and releases values, records subscripts on them and turns them into objects. A value
// holds a variable's name instead of an object pointer, so the object is looked up again with
// var_get when it is needed. value_append_subscript checks new index lists against that object and
// stores or composes them in the value's modifier; the selection itself is made later, when
// value_get_modified_object passes the modifier to modifier_apply_all. A non-zero temporary flag
// means the value owns its variable: value_free then releases it, and detaching the object clears
// the flag first.
void free_lists(clist **lists, int count)
{
    for (int d = 0; d < count; ++d) {
        clist_free(lists[d]);
        lists[d] = nullptr;
    }
}

// Needs a modifier on the value. It runs after the new lists are in place, so a composed subscript
// is printed in its composed form.
void print_subscript_trace(const value *v, const velm_object *object)
{
    const modifier *mod = v->mod;
    printf("value_append_subscript: name=\"%s\" (0x%lx)\n", v->name, address(object));
    printf("  subscript[%d]:\n", mod->count);
    for (int d = 0; d < mod->count; ++d) {
        printf("    %d:", d);
        clist_pprint(mod->lists[d]);
    }
    printf("  conjugate: %d\n", mod->conjugate);
    printf("  transpose: %d\n", mod->transpose);
    printf("  negate: %d\n", mod->negate);
}

} // namespace

const char *dimension_name(int d)
{
    switch (d) {
    case 0: return "1st";
    case 1: return "2nd";
    case 2: return "3rd";
    default: return "<unknown>";
    }
}

// These numbers must agree with the list counts subscript_fits accepts.
int subscript_rank(int kind)
{
    switch (kind) {
    case VELM_KIND_RANGE:
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: return 1;
    case VELM_KIND_MATRIX: return 2;
    case VELM_KIND_CUBIC_ARRAY: return 3;
    default: return 0;
    }
}

// A matrix of 4 rows and 6 columns gives 4 for d = 0, 6 for d = 1 and 0 for d = 2.
int32_t subscript_extent(const velm_object *object, int d)
{
    switch (object->kind) {
    case VELM_KIND_RANGE: return d == 0 ? object->u.range.count : 0;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: return d == 0 ? object->u.vector.length : 0;
    case VELM_KIND_MATRIX:
        return d == 0 ? object->u.matrix.rows : d == 1 ? object->u.matrix.cols : 0;
    case VELM_KIND_CUBIC_ARRAY:
        return d == 0   ? object->u.cubic.d0
               : d == 1 ? object->u.cubic.d1
               : d == 2 ? object->u.cubic.d2
                        : 0;
    default: return 0;
    }
}

// The count must match exactly: one list on a matrix is refused, not taken as a flat index.
bool subscript_fits(const velm_object *object, int n)
{
    switch (object->kind) {
    case VELM_KIND_SCALAR: error("cannot apply subscript to scalar"); return false;
    case VELM_KIND_RANGE:
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        if (n == 1) return true;
        error("cannot apply %d-dimensional subscript to vector", n);
        return false;
    case VELM_KIND_MATRIX:
        if (n == 2) return true;
        error("cannot apply %d-dimensional subscript to matrix", n);
        return false;
    case VELM_KIND_CUBIC_ARRAY:
        if (n == 3) return true;
        error("cannot apply %d-dimensional subscript to cubic array", n);
        return false;
    default: trap("interp", __LINE__); return false;
    }
}

// A list that selects nothing (empty, or reversed ranges only) is refused
// with the out-of-range message, so no later step sizes anything by it.
bool list_within(clist *list, int32_t extent, int d)
{
    clist_set_defaults(list, 0, extent - 1);
    if (clist_min(list) < 0 || clist_max(list) > extent - 1 || clist_length(list) <= 0) {
        error("%s dimension: %s", dimension_name(d), "subscript index out of range");
        return false;
    }
    return true;
}

value *value_new(const char *name, int temporary)
{
    auto *v = static_cast<value *>(calloc(1, sizeof(value)));
    if (!v) return nullptr;
    // Names are cut to 63 characters, and the lookup below uses the stored copy. calloc has left
    // mod null, meaning nothing is recorded.
    snprintf(v->name, sizeof v->name, "%s", name);
    v->temporary = temporary;
    if (temporary) {
        if (const velm_object *object = var_get(v->name)) {
            printf("bound to %s:\n", v->name);
            velm_object_pprint(object, 1);
        }
    }
    return v;
}

void value_free(value *v)
{
    if (!v) return;
    // The variable goes first because its name is stored inside the record freed below.
    if (v->temporary) var_free(v->name);
    modifier_free(v->mod);
    free(v);
}

void value_list_free(value **values, int count)
{
    if (!values) return;
    for (int i = 0; i < count; ++i) value_free(values[i]);
    free(values);
}

// The object is consumed whatever happens: it ends up in the new variable, or is released here.
value *bind_temporary(velm_object *object)
{
    char name[32];
    if (!var_add_temp(object, name)) {
        velm_object_free(object);
        return nullptr;
    }
    value *v = value_new(name, 1);
    // The object already belongs to the variable at this point, so it is released by name, not by
    // pointer.
    if (!v) var_free(name);
    return v;
}

velm_object *value_object(const value *v)
{
    return var_get(v->name);
}

velm_object *value_get_modified_object(value *v)
{
    velm_object *object = var_get(v->name);
    if (!object) return nullptr;
    // The variable keeps its object here, so a temporary stays owned by the value and is released
    // by value_free.
    if (v->mod) return modifier_apply_all(object, v->mod);
    if (v->temporary) {
        // The object leaves its temporary: releasing the value frees nothing more.
        v->temporary = 0;
        return var_get_free(v->name);
    }
    return velm_object_duplicate(object, 1);
}

velm_object *value_take_object(value *v)
{
    // Checked here so that the unbound case gets a message; a null from the call below then comes
    // from a step that failed.
    if (!var_get(v->name)) {
        error("undefined variable: %s", v->name);
        return nullptr;
    }
    return value_get_modified_object(v);
}

int value_append_subscript(value *v, int n, clist **lists)
{
    const velm_object *object = var_get(v->name);
    // Shared exit for refusals: the incoming lists are freed and the caller's entries nulled,
    // since the lists are taken over even on failure.
    auto fail = [&] {
        free_lists(lists, n);
        return -1;
    };
    if (!object) {
        error("undefined variable: %s", v->name);
        return fail();
    }
    if (!subscript_fits(object, n)) return fail();

    // A subscript written after a transposition addresses the transposed
    // value but is applied before the transposition: swap its two lists.
    if (n == 2 && v->mod && v->mod->transpose) std::swap(lists[0], lists[1]);

    // A modifier may exist with flags alone and no lists; the new lists are then stored, not
    // composed.
    const bool compose = v->mod && v->mod->count > 0;
    if (compose && v->mod->count != n) {
        error("subscript size mismatch");
        return fail();
    }
    for (int d = 0; d < n; ++d) {
        int32_t extent = subscript_extent(object, d);
        // A second subscript counts positions within the first one's selection, so that
        // selection's length is the limit. If the recorded list picks 2, 3, 4, 5 out of 10, its
        // length is 4 and the new list may use 0 to 3; picking 1 and 2 then composes to 3 and 4.
        // The check covers all dimensions before a recorded list is replaced.
        if (compose) {
            clist_set_defaults(v->mod->lists[d], 0, extent - 1);
            extent = clist_length(v->mod->lists[d]);
        }
        if (!list_within(lists[d], extent, d)) return fail();
    }

    if (!v->mod && !(v->mod = modifier_new())) return fail();
    if (compose) {
        for (int d = 0; d < n; ++d) {
            clist *composed = clist_sublist(v->mod->lists[d], lists[d]);
            if (!composed) return fail();
            // The old list is an input to the composition, so it is freed after the result exists.
            clist_free(v->mod->lists[d]);
            v->mod->lists[d] = composed;
        }
        free_lists(lists, n);
    } else {
        for (int d = 0; d < n; ++d) {
            // Ownership moves to the modifier; nulling the caller's entry keeps the list from
            // having two owners.
            v->mod->lists[d] = lists[d];
            lists[d] = nullptr;
        }
        v->mod->count = n;
    }
    print_subscript_trace(v, object);
    return 0;
}

// Unused trailing extents are 0. A 4 by 6 matrix with lists of lengths 2 and 3 has shape {2, 3,
// 0}, and {3, 2, 0} once transposed.
std::array<int64_t, 3> value_shape(const velm_object *object, const modifier *mod)
{
    std::array<int64_t, 3> shape{0, 0, 0};
    const bool subscripted = mod && mod->count > 0;
    auto extent = [&](int d) -> int64_t {
        if (subscripted && d < mod->count) {
            // The defaults depend on the object's extent, so they are filled in before the length
            // is taken.
            clist_set_defaults(mod->lists[d], 0, subscript_extent(object, d) - 1);
            return clist_length(mod->lists[d]);
        }
        return subscript_extent(object, d);
    };
    switch (object->kind) {
    case VELM_KIND_SCALAR: shape = {1, 1, 0}; break;
    case VELM_KIND_RANGE:
    case VELM_KIND_COLUMN_VECTOR: shape = {extent(0), 1, 0}; break;
    case VELM_KIND_ROW_VECTOR: shape = {1, extent(0), 0}; break;
    case VELM_KIND_MATRIX: shape = {extent(0), extent(1), 0}; break;
    // Returns before the transpose step below, so the three extents keep their order.
    case VELM_KIND_CUBIC_ARRAY: return {extent(0), extent(1), extent(2)};
    default: trap("interp", __LINE__); return shape;
    }
    if (mod && mod->transpose) std::swap(shape[0], shape[1]);
    return shape;
}

} // namespace velm
