// Modifiers: subscripts and unary operators recorded on a value and applied
// to a copy of its object when the object is needed. Subscripts of vectors,
// ranges and cubic arrays are done here; matrices go to their format, and
// the unary operators to the first matching module row.
#include "interp/modifier.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/malloc_ptr.h"
#include "core/names.h"
#include "interp/elements.h"

namespace {

// Turns the modifier recorded on a value into a new object. modifier_apply_all runs the steps in a
// fixed order, subscript, then conjugate and transpose, then negate, and feeds each result to the
// next step. modifier_apply_subscript checks the index lists against the object's extents and
// passes them to the routine for its kind, while the four unary entry points share apply_unary,
// which looks up a module row and calls it. A failed step comes back as null. The remaining
// functions create, copy and free the record, whose count field tells how many index lists it
// holds.
constexpr const char *unit = "modifier";

using velm::address;

using positions_ptr = velm::malloc_ptr<int32_t>;
using impl_ptr = velm::malloc_ptr<module_impl>;

// Gives the list the defaults 0 .. extent-1 and checks that every position
// lies below the extent. Only the largest position needs checking (lists
// never hold negative positions once defaults are set); a list that selects
// nothing, an empty one or one of reversed ranges only, is refused as well.
bool prepare_list(clist *list, int32_t extent)
{
    // The defaults go in first because the maximum and the length tested below depend on them.
    clist_set_defaults(list, 0, extent - 1);
    // The unsigned comparison also refuses a maximum of -1, which turns into 4294967295. With
    // extent 0 it holds for every maximum, so nothing can be selected from an empty object.
    if (uint32_t(clist_max(list)) >= uint32_t(extent) || clist_length(list) <= 0) {
        velm::error("subscript out of range");
        return false;
    }
    return true;
}

// Takes one of three routes: a single position gives a scalar, a contiguous run of a vector is
// copied as one block, and the rest is gathered element by element. The list must have passed
// prepare_list, since positions are not checked again here.
velm_object *subscript_vector(const velm_object *source, const clist *list)
{
    const int32_t n = clist_length(list);
    const bool from_range = source->kind == VELM_KIND_RANGE;
    const int precision = source->precision;

    if (n == 1) {
        const int32_t position = clist_nth(list, 0);
        // A range stores no elements; position p stands for start + p, so position 2 of a range
        // starting at 5 gives 7.
        if (from_range) return velm_object_new_int(source->u.range.start + position);
        return velm::new_scalar_from_element(
            precision, velm::element_at(source->u.vector.data, precision, position));
    }

    const int kind = from_range ? VELM_KIND_COLUMN_VECTOR : source->kind;
    velm_object *result = velm::new_vector_of_kind(kind, from_range ? VELM_PREC_INT : precision, n);
    if (!result) return nullptr;
    // The object can come back without its element array, so both are tested and the half-made
    // object is freed here.
    if (!result->u.vector.data) {
        velm_object_free(result);
        return nullptr;
    }

    int32_t start = 0, end = 0;
    // A range has no array to copy from and skips this shortcut. For a vector, positions 2 to 5
    // become one copy of 4 elements beginning at element 2.
    if (!from_range && clist_range(list, &start, &end)) {
        memcpy(result->u.vector.data, velm::element_at(source->u.vector.data, precision, start),
               size_t(n) * velm::element_bytes(precision));
        return result;
    }

    positions_ptr positions(clist_expand(list));
    if (!positions) {
        velm_object_free(result);
        return nullptr;
    }
    // The result follows the order of the expanded positions, repeats included: positions 3, 0, 3
    // give elements 3, 0, 3.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = positions.get()[i];
        if (from_range)
            static_cast<int32_t *>(result->u.vector.data)[i] = source->u.range.start + p;
        else
            memcpy(velm::element_at(result->u.vector.data, precision, i),
                   velm::element_at(source->u.vector.data, precision, p),
                   velm::element_bytes(precision));
    }
    return result;
}

// The three lists belong to d0, d1 and d2 in that order and must already be prepared. One position
// in each gives a scalar, not a 1 by 1 by 1 array.
velm_object *subscript_cubic(const velm_object *source, clist **lists)
{
    const int32_t l0 = clist_length(lists[0]), l1 = clist_length(lists[1]),
                  l2 = clist_length(lists[2]);
    positions_ptr p0(clist_expand(lists[0])), p1(clist_expand(lists[1])),
        p2(clist_expand(lists[2]));
    if (!p0 || !p1 || !p2) return nullptr;

    const int precision = source->precision;
    // Held as int64_t so that the offset products below are computed in 64 bits.
    const int64_t d1 = source->u.cubic.d1, d2 = source->u.cubic.d2;
    auto source_element = [&](int32_t a, int32_t b, int32_t c) {
        // The second dimension varies fastest, then the third, then the first. With d1 = 3 and d2
        // = 4, element (1, 2, 3) lies at 1*3*4 + 3*3 + 2 = 23.
        return velm::element_at(source->u.cubic.data, precision,
                                p0.get()[a] * d1 * d2 + p2.get()[c] * d1 + p1.get()[b]);
    };

    if (l0 == 1 && l1 == 1 && l2 == 1)
        return velm::new_scalar_from_element(precision, source_element(0, 0, 0));

    velm_object *result = velm_object_new_cubic_array(precision, l0, l1, l2);
    if (!result) return nullptr;
    if (!result->u.cubic.data) {
        velm_object_free(result);
        return nullptr;
    }
    const size_t bytes = velm::element_bytes(precision);
    char *target = static_cast<char *>(result->u.cubic.data);
    // The loops nest in storage order, with the second dimension innermost, so target only has to
    // step forward by one element. Swapping the loops over b and c would scramble the result.
    for (int32_t a = 0; a < l0; ++a)
        for (int32_t c = 0; c < l2; ++c)
            for (int32_t b = 0; b < l1; ++b) {
                memcpy(target, source_element(a, b, c), bytes);
                target += bytes;
            }
    return result;
}

// Leaves the selection to the matrix's format, because the element layout depends on format_id.
// The lists arrive with defaults set and bounds checked by modifier_apply_subscript.
velm_object *subscript_matrix(velm_object *matrix, clist **lists)
{
    const format_proc_table *table = velm_find_format_proc_table(matrix->format_id);
    if (!table) return nullptr;
    if (!table->proc_subscript) {
        velm::error("proc_subscript() not defined (fatal)");
        return nullptr;
    }
    velm_object *result = table->proc_subscript(matrix, lists);
    if (!result) velm::error("proc_subscript() failed (fatal)");
    return result;
}

const char *unary_operator_name(int op)
{
    switch (op) {
    case VELM_OP_NEGATE: return "negate";
    case VELM_OP_CONJUGATE: return "complex conjugate";
    case VELM_OP_TRANSPOSE: return "transpose";
    case VELM_OP_CONJUGATE_TRANSPOSE: return "conjugate transpose";
    default: return "<unknown>";
    }
}

// Runs a unary operator through the first module row that takes the
// operand. A range is first turned into an int column vector.
velm_object *apply_unary(int op, velm_object *object)
{
    // Non-null only when the operand was a range. The vector then belongs to this function, which
    // has to free it or hand it on as the result.
    velm_object *range_vector = nullptr;
    if (object->kind == VELM_KIND_RANGE) {
        range_vector = velm_object_new_column_vector_from_range(object);
        if (!range_vector) return nullptr;
        object = range_vector;
    }

    // The lookup runs after the range was replaced, so rows are matched against a column vector's
    // kind and never against a range.
    impl_ptr impl(velm_find_unary_op_impl(op, object->precision, object->kind, object->format_id));
    if (!impl) {
        velm::error("FATAL: no appropriate module function for %s (%s)", unary_operator_name(op),
                    velm::kind_name(object->kind));
        if (range_vector) velm_object_free(range_vector);
        return nullptr;
    }

    module_arg slots[2] = {};
    switch (impl->placement) {
    case VELM_UNARY_IN_PLACE:
        // An in-place function overwrites its operand, so it is given a duplicate. A vector made
        // from a range is already a private copy and is used directly.
        slots[0].object = range_vector ? range_vector : velm_object_duplicate(object, 1);
        if (!slots[0].object) return nullptr;
        break;
    // Here the operand is passed as it is in slot 0, and the result is picked up from slot 1.
    case VELM_UNARY_NEW: slots[0].object = object; break;
    default:
        velm::trap(unit, __LINE__);
        if (range_vector) velm_object_free(range_vector);
        return nullptr;
    }

    const int status = impl->fn(1, slots);
    // In the in-place case the range vector is itself the result, so it is discarded only when a
    // new object was asked for.
    if (impl->placement == VELM_UNARY_NEW && range_vector) velm_object_free(range_vector);

    velm_object *result =
        impl->placement == VELM_UNARY_IN_PLACE ? slots[0].object : slots[1].object;
    // After a failure the in-place working copy still belongs to this function and has to be
    // freed.
    if (status < 0) {
        if (impl->placement == VELM_UNARY_IN_PLACE) velm_object_free(result);
        return nullptr;
    }
    return result;
}

// Replaces *current by next, freeing *current unless it is the source.
void advance(velm_object **current, velm_object *next, const velm_object *source)
{
    if (*current != source) velm_object_free(*current);
    *current = next;
}

} // namespace

extern "C" {

modifier *modifier_new(void)
{
    return static_cast<modifier *>(calloc(1, sizeof(modifier)));
}

void modifier_free(modifier *mod)
{
    if (!mod) return;
    // The loop stops at three lists whatever count holds.
    for (int32_t d = 0; d < mod->count && d < 3; ++d) clist_free(mod->lists[d]);
    free(mod);
}

// Subscripts are applied before the transpose, so their positions refer to the untransposed
// object: row 0 and columns 0 to 2 of a 2 by 3 matrix select a 1 by 3 part, which the transpose
// turns into 3 by 1. The modifier is not const because preparing the lists writes defaults into
// them. The argument object is not freed on any path.
velm_object *modifier_apply_all(velm_object *object, modifier *mod)
{
    velm_object *current = object;
    bool ran = false;
    auto step = [&](velm_object *next) {
        ran = true;
        if (!next) {
            // A failed step drops the last intermediate object but leaves the caller's object
            // alone.
            if (current != object) velm_object_free(current);
            current = nullptr;
            return false;
        }
        advance(&current, next, object);
        return true;
    };

    if (mod->count > 0 && !step(modifier_apply_subscript(current, mod->count, mod->lists)))
        return nullptr;
    // Both flags together run as one combined operator, which needs a single module row and builds
    // no object in between.
    if (mod->conjugate && mod->transpose) {
        if (!step(modifier_apply_conjugate_transpose(current))) return nullptr;
    } else if (mod->conjugate) {
        if (!step(modifier_apply_complex_conjugate(current))) return nullptr;
    } else if (mod->transpose) {
        if (!step(modifier_apply_transpose(current))) return nullptr;
    }
    if (mod->negate && !step(modifier_apply_negate(current))) return nullptr;

    // If no step ran, current is still the caller's own object, so a duplicate is returned and the
    // caller can free the result in either case.
    return ran ? current : velm_object_duplicate(object, 1);
}

// The number of lists must match the kind: one for ranges and vectors, two for matrices, three for
// cubic arrays. Every list is prepared before an element is read, and the caller's lists are
// changed by that.
velm_object *modifier_apply_subscript(velm_object *object, int n, clist **lists)
{
    printf("modifier_apply_subscript(0x%lx)\n", address(object));
    switch (object->kind) {
    case VELM_KIND_SCALAR: velm::error("cannot apply subscript to scalar"); return nullptr;
    case VELM_KIND_RANGE:
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: {
        if (n != 1) {
            velm::error("invalid subscript size");
            return nullptr;
        }
        const int32_t length =
            object->kind == VELM_KIND_RANGE ? object->u.range.count : object->u.vector.length;
        if (!prepare_list(lists[0], length)) return nullptr;
        return subscript_vector(object, lists[0]);
    }
    case VELM_KIND_MATRIX:
        if (n != 2) {
            velm::error("invalid subscript size");
            return nullptr;
        }
        if (!prepare_list(lists[0], object->u.matrix.rows) ||
            !prepare_list(lists[1], object->u.matrix.cols))
            return nullptr;
        return subscript_matrix(object, lists);
    case VELM_KIND_CUBIC_ARRAY:
        if (n != 3) {
            velm::error("invalid subscript size");
            return nullptr;
        }
        if (!prepare_list(lists[0], object->u.cubic.d0) ||
            !prepare_list(lists[1], object->u.cubic.d1) ||
            !prepare_list(lists[2], object->u.cubic.d2))
            return nullptr;
        return subscript_cubic(object, lists);
    default: velm::trap(unit, __LINE__); return nullptr;
    }
}

velm_object *modifier_apply_negate(velm_object *object)
{
    printf("modifier_apply_negate(0x%lx)\n", address(object));
    return apply_unary(VELM_OP_NEGATE, object);
}

velm_object *modifier_apply_complex_conjugate(velm_object *object)
{
    printf("modifier_apply_complex_conjugate(0x%lx)\n", address(object));
    return apply_unary(VELM_OP_CONJUGATE, object);
}

velm_object *modifier_apply_transpose(velm_object *object)
{
    printf("modifier_apply_transpose(0x%lx)\n", address(object));
    return apply_unary(VELM_OP_TRANSPOSE, object);
}

velm_object *modifier_apply_conjugate_transpose(velm_object *object)
{
    printf("modifier_apply_conjugate_transpose(0x%lx)\n", address(object));
    return apply_unary(VELM_OP_CONJUGATE_TRANSPOSE, object);
}

} // extern "C"

namespace velm {

modifier *modifier_duplicate(const modifier *mod)
{
    modifier *copy = modifier_new();
    if (!copy) return nullptr;
    copy->conjugate = mod->conjugate;
    copy->transpose = mod->transpose;
    copy->negate = mod->negate;
    for (int32_t d = 0; d < mod->count; ++d) {
        copy->lists[d] = clist_duplicate(mod->lists[d]);
        if (!copy->lists[d]) {
            modifier_free(copy);
            return nullptr;
        }
        // The count grows only after a list has been copied, so modifier_free releases exactly the
        // finished copies when a later one fails.
        copy->count = d + 1;
    }
    return copy;
}

} // namespace velm
