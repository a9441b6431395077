// Expression evaluation. Every object computed here is bound to a temporary
// at once; names yield values that are looked up only when used, and unary
// operators and subscripts are only recorded on the value.
#include "interp/evaluate.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/names.h"
#include "interp/array.h"
#include "interp/binary_op.h"
#include "interp/call.h"
#include "interp/modifier.h"

namespace velm {

namespace {

// Turns an expression tree into a value by recursion: evaluate_expression picks a helper by the
// node's kind, and the helpers call it again for their operands. Newly computed objects pass
// through bound, while operands and arguments are freed here once the operator or function has
// used them. A null result means failure and travels up the tree, each level releasing what it
// already holds. Subscripts take a second path, in which an index expression is evaluated to an
// object and translated into a list of 0-based positions.
velm_object *new_constant(const constant_expression *c)
{
    switch (c->precision) {
    case VELM_PREC_FLOAT: return velm_object_new_float(c->value.f);
    case VELM_PREC_DOUBLE: return velm_object_new_double(c->value.d);
    case VELM_PREC_INT: return velm_object_new_int(c->value.i);
    case VELM_PREC_LONG: return velm_object_new_long(c->value.l);
    default: trap("interp", __LINE__); return nullptr;
    }
}

// The names that read as constants before any variable; null for others.
velm_object *new_named_constant(const char *name, bool *is_constant)
{
    *is_constant = true;
    // This one is single precision complex, whereas the three constants below are double
    // precision.
    if (strcmp(name, "i") == 0) return velm_object_new_complex(0.0f, 1.0f);
    if (strcmp(name, "e") == 0) return velm_object_new_double(std::exp(1.0));
    if (strcmp(name, "pi") == 0)
        return velm_object_new_double(std::bit_cast<double>(UINT64_C(0x400921FB54442D18)));
    if (strcmp(name, "inf") == 0)
        return velm_object_new_double(std::bit_cast<double>(UINT64_C(0x7FF0000000000000)));
    *is_constant = false;
    return nullptr;
}

// Lets callers pass a constructor's result straight on: null from a failed step skips the binding
// and stays null.
value *bound(velm_object *object)
{
    return object ? bind_temporary(object) : nullptr;
}

value *evaluate_name(const name_expression *e)
{
    bool is_constant = false;
    velm_object *constant = new_named_constant(e->name, &is_constant);
    // The flag decides, not the pointer: a constant that could not be allocated also gives null,
    // and must fail here instead of being taken for a variable's name.
    if (is_constant) return bound(constant);
    return value_new(e->name, 0);
}

value *evaluate_subscripted(const subscripted_expression *e)
{
    value *v = evaluate_expression(e->base);
    if (!v) return nullptr;
    // Room for three dimensions. evaluate_subscript writes one entry per index, so the count must
    // not be above three.
    clist *lists[3] = {};
    // The order matters: the lists are attached to the value only after all of them have been
    // built.
    if (evaluate_subscript(e->sub, lists) < 0 ||
        value_append_subscript(v, e->sub->count, lists) < 0) {
        value_free(v);
        return nullptr;
    }
    return v;
}

value *evaluate_unary(const unary_expression *e)
{
    value *v = evaluate_expression(e->operand);
    if (!v) return nullptr;
    // A modifier is created on the first unary operator and reused by the ones around it, so
    // nested operators gather in one record.
    if (!v->mod && !(v->mod = modifier_new())) {
        value_free(v);
        return nullptr;
    }
    switch (e->op) {
    // The flags are toggled, not set, so that a repeated operator cancels itself: negating twice
    // leaves negate false.
    case VELM_OP_NEGATE: v->mod->negate = !v->mod->negate; break;
    case VELM_OP_CONJUGATE: v->mod->conjugate = !v->mod->conjugate; break;
    case VELM_OP_TRANSPOSE: v->mod->transpose = !v->mod->transpose; break;
    // Toggles both flags, so a conjugate transpose around a transpose leaves just the conjugation.
    case VELM_OP_CONJUGATE_TRANSPOSE:
        v->mod->conjugate = !v->mod->conjugate;
        v->mod->transpose = !v->mod->transpose;
        break;
    default: trap("interp", __LINE__); break;
    }
    return v;
}

value *evaluate_binary(const binary_expression *e)
{
    value *left = evaluate_expression(e->left);
    if (!left) return nullptr;
    value *right = evaluate_expression(e->right);
    if (!right) {
        value_free(left);
        return nullptr;
    }
    // do_binary_op does not release its operands, so both are freed below whether or not it
    // produced a result; a null result then passes through bound.
    velm_object *result = do_binary_op(e->op, left, right);
    value_free(left);
    value_free(right);
    return bound(result);
}

// The argument values are needed until do_func_call returns and are freed on success and failure
// alike. A call without arguments still gets a non-null array, so null from the list means failure
// only.
value *evaluate_call(const call_expression *e)
{
    value **args = evaluate_expression_list(e->args, e->count);
    if (!args) return nullptr;
    velm_object *result = do_func_call(e->name, e->count, args);
    value_list_free(args, e->count);
    return bound(result);
}

// The 0-based position of a 1-based index; indices below 1 give -1, which
// a list treats as no position (a point) or an open bound (a range).
int32_t zero_based(int64_t index)
{
    // Index 1 becomes 0 and 7 becomes 6, while 0 and -4 both become -1.
    return index >= 1 ? int32_t(index - 1) : -1;
}

// Reads the scalar and the vector's elements directly as 32-bit integers, so the caller must have
// checked the object's precision first. The list holds copies of the positions and does not refer
// to the object.
clist *list_from_index_object(const velm_object *object)
{
    switch (object->kind) {
    case VELM_KIND_SCALAR: {
        clist *list = clist_new();
        // An index below 1 leaves the list empty, since clist_append_point refuses -1.
        if (list) clist_append_point(list, zero_based(object->u.scalar.i));
        return list;
    }
    case VELM_KIND_RANGE: {
        clist *list = clist_new();
        // Both ends are inclusive before and after the shift: 2:6 becomes 1:5.
        if (list && !clist_append_range(list, zero_based(object->u.range.start),
                                        zero_based(object->u.range.end))) {
            clist_free(list);
            return nullptr;
        }
        return list;
    }
    case VELM_KIND_COLUMN_VECTOR: {
        const int32_t n = object->u.vector.length;
        const auto *indices = static_cast<const int32_t *>(object->u.vector.data);
        std::vector<int32_t> positions(size_t(n > 0 ? n : 0));
        for (int32_t k = 0; k < n; ++k) positions[size_t(k)] = zero_based(indices[k]);
        // Consecutive indices merge into ranges and entries below 1 are dropped: 3,4,5,0,9 turns
        // into 2,3,4,-1,8 and is stored as 2:4 and 8.
        return clist_compress(positions.data(), n);
    }
    default:
        error("invalid object type for subscript: %s", kind_name(object->kind));
        return nullptr;
    }
}

} // namespace

// The kind tells which concrete record the pointer really addresses, so each cast relies on the
// node having been built with the matching kind.
value *evaluate_expression(const expression *e)
{
    switch (e->kind) {
    case EXPR_CONSTANT:
        return bound(new_constant(reinterpret_cast<const constant_expression *>(e)));
    case EXPR_NAME: return evaluate_name(reinterpret_cast<const name_expression *>(e));
    case EXPR_LAYER_LIST: {
        const auto *list = reinterpret_cast<const list_expression *>(e);
        return bound(new_cubic_array(list->items, list->count));
    }
    // Join and stack lists share one record type and one constructor; the vector kind passed along
    // is what tells them apart.
    case EXPR_JOIN_LIST: {
        const auto *list = reinterpret_cast<const list_expression *>(e);
        return bound(new_array(list->items, list->count, VELM_KIND_ROW_VECTOR));
    }
    case EXPR_STACK_LIST: {
        const auto *list = reinterpret_cast<const list_expression *>(e);
        return bound(new_array(list->items, list->count, VELM_KIND_COLUMN_VECTOR));
    }
    case EXPR_SUBSCRIPTED:
        return evaluate_subscripted(reinterpret_cast<const subscripted_expression *>(e));
    case EXPR_RANGE: {
        const auto *range = reinterpret_cast<const range_expression *>(e);
        return bound(new_range(range->start, range->end));
    }
    case EXPR_UNARY: return evaluate_unary(reinterpret_cast<const unary_expression *>(e));
    case EXPR_BINARY: return evaluate_binary(reinterpret_cast<const binary_expression *>(e));
    case EXPR_FUNCTION_CALL: return evaluate_call(reinterpret_cast<const call_expression *>(e));
    default: trap("interp", __LINE__); return nullptr;
    }
}

value **evaluate_expression_list(expression *const *expressions, int count)
{
    // At least one slot is allocated, so an empty list yields a valid pointer that differs from
    // the null of a failure.
    auto **values = static_cast<value **>(calloc(size_t(count > 0 ? count : 1), sizeof(value *)));
    if (!values) return nullptr;
    for (int k = 0; k < count; ++k) {
        values[k] = evaluate_expression(expressions[k]);
        if (!values[k]) {
            // Just the k values before the failing one exist, so that is the count passed on.
            value_list_free(values, k);
            return nullptr;
        }
    }
    return values;
}

clist *evaluate_subscript_1(const expression *e)
{
    value *v = evaluate_expression(e);
    if (!v) return nullptr;
    // The object is taken out of the value first, which allows the value to be freed before the
    // null check and leaves this function to free the object.
    velm_object *object = value_take_object(v);
    value_free(v);
    if (!object) return nullptr;
    clist *list = nullptr;
    // This check has to come before list_from_index_object, which reads the data as int without
    // looking at the precision.
    if (object->precision != VELM_PREC_INT)
        error("invalid precision for subscript: %s", precision_name(object->precision));
    else
        list = list_from_index_object(object);
    velm_object_free(object);
    return list;
}

// Either every dimension gets a list, or none does: if the third index fails, the first two lists
// are freed and reset to null, so the caller has nothing to release.
int evaluate_subscript(const subscript *sub, clist **lists)
{
    for (int d = 0; d < sub->count; ++d) {
        lists[d] = evaluate_subscript_1(sub->index[d]);
        if (!lists[d]) {
            for (int k = 0; k < d; ++k) {
                clist_free(lists[k]);
                lists[k] = nullptr;
            }
            return -1;
        }
    }
    return 0;
}

} // namespace velm
