// Binary operator dispatch. The server computes nothing itself: even two
// scalars are added by a module row. Operands are brought to a common
// precision, ranges become column vectors and modifiers are applied, on
// private copies where a variable's own object would otherwise change.
#include "interp/binary_op.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/malloc_ptr.h"
#include "core/names.h"
#include "core/var.h"
#include "interp/elements.h"
#include "interp/precision.h"

namespace velm {

namespace {

using impl_ptr = malloc_ptr<module_impl>;

// One side of the operation: its current object and whether that object is
// a private copy made here (released unless it becomes the result).
struct operand {
    value *v = nullptr;
    velm_object *object = nullptr;
    bool owned = false;

    // The object still belongs to the value's temporary variable.
    bool temporary_object() const { return !owned && v->temporary; }

    void replace(velm_object *next)
    {
        release();
        object = next;
        owned = true;
    }
    void release()
    {
        if (owned) velm_object_free(object);
        object = nullptr;
        owned = false;
    }
    // A copy with contents unless the object may already be changed.
    bool make_writable()
    {
        if (owned || v->temporary) return true;
        velm_object *copy = velm_object_duplicate(object, 1);
        if (!copy) return false;
        object = copy;
        owned = true;
        return true;
    }
};

bool widen(operand &side, int precision)
{
    if (side.object->precision == precision) return true;
    return side.make_writable() && convert_precision(side.object, precision) == 0;
}

bool unify_precisions(operand &l, operand &r)
{
    if (l.object->precision == r.object->precision) return true;
    const int p = join_precision(l.object->precision, r.object->precision);
    if (!p) {
        trap("interp", __LINE__);
        return false;
    }
    return widen(l, p) && widen(r, p);
}

bool range_to_vector(operand &side)
{
    if (side.object->kind != VELM_KIND_RANGE) return true;
    velm_object *vector = velm_object_new_column_vector_from_range(side.object);
    if (!vector) return false;
    side.replace(vector);
    return true;
}

bool apply_modifier(operand &side)
{
    if (!side.v->mod) return true;
    velm_object *applied = modifier_apply_all(side.object, side.v->mod);
    if (!applied) return false;
    side.replace(applied);
    return true;
}

// Both ranges become column vectors before either modifier is applied.
bool materialise(operand &l, operand &r)
{
    return range_to_vector(l) && range_to_vector(r) && apply_modifier(l) && apply_modifier(r);
}

bool is_zero(const velm_object *s)
{
    switch (s->precision) {
    case VELM_PREC_FLOAT: return s->u.scalar.s == 0.0f;
    case VELM_PREC_DOUBLE: return s->u.scalar.d == 0.0;
    case VELM_PREC_COMPLEX: return s->u.scalar.c[0] == 0.0f && s->u.scalar.c[1] == 0.0f;
    case VELM_PREC_DOUBLE_COMPLEX: return s->u.scalar.z[0] == 0.0 && s->u.scalar.z[1] == 0.0;
    case VELM_PREC_INT: return s->u.scalar.i == 0;
    case VELM_PREC_LONG: return s->u.scalar.l == 0;
    default: return false;
    }
}

int format_of(const velm_object *o)
{
    return o->kind == VELM_KIND_MATRIX ? o->format_id : 0;
}

module_impl *look_up(int op, const velm_object *l, const velm_object *r)
{
    return velm_find_binary_op_impl(op, l->precision, l->kind, format_of(l), r->kind, format_of(r));
}

// Pairs that take only "*"; the message names the pair otherwise.
module_impl *multiply_only(int op, const velm_object *l, const velm_object *r, const char *pair)
{
    if (op != VELM_OP_MUL) {
        error("illegal operator on %s", pair);
        return nullptr;
    }
    return look_up(op, l, r);
}

enum class shape { scalar, vector, matrix, cubic, other };

shape shape_of(const velm_object *o)
{
    switch (o->kind) {
    case VELM_KIND_SCALAR: return shape::scalar;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: return shape::vector;
    case VELM_KIND_MATRIX: return shape::matrix;
    case VELM_KIND_CUBIC_ARRAY: return shape::cubic;
    default: return shape::other;
    }
}

module_impl *binary_op_cubic_cubic(int op, velm_object *l, velm_object *r)
{
    if (op != VELM_OP_ADD && op != VELM_OP_SUB) {
        error("illegal operator on cubic arrays");
        return nullptr;
    }
    const auto &a = l->u.cubic, &b = r->u.cubic;
    if (a.d0 != b.d0 || a.d1 != b.d1 || a.d2 != b.d2) {
        error("size mismatch on cubic arrays (%dx%dx%d and %dx%dx%d)", a.d0, a.d1, a.d2, b.d0, b.d1,
              b.d2);
        return nullptr;
    }
    return look_up(op, l, r);
}

module_impl *dispatch(int op, velm_object *l, velm_object *r)
{
    const shape ls = shape_of(l), rs = shape_of(r);
    switch (ls) {
    case shape::scalar:
        switch (rs) {
        case shape::scalar: return binary_op_scalar_scalar(op, l, r);
        case shape::vector: return multiply_only(op, l, r, "scalar and vector");
        case shape::matrix: return multiply_only(op, l, r, "scalar and matrix");
        case shape::cubic: return multiply_only(op, l, r, "scalar and cubic array");
        default: break;
        }
        break;
    case shape::vector:
        switch (rs) {
        case shape::scalar: return multiply_only(op, l, r, "vector and scalar");
        case shape::vector: return binary_op_vector_vector(op, l, r);
        case shape::matrix: return binary_op_vector_matrix(op, l, r);
        case shape::cubic: error("illegal operator on vector and cubic array"); return nullptr;
        default: break;
        }
        break;
    case shape::matrix:
        switch (rs) {
        case shape::scalar: return multiply_only(op, l, r, "matrix and scalar");
        case shape::vector: return binary_op_matrix_vector(op, l, r);
        // Two matrices never come here: do_binary_op takes them itself.
        case shape::cubic: error("illegal operator on matrix and cubic array"); return nullptr;
        default: break;
        }
        break;
    case shape::cubic:
        switch (rs) {
        case shape::scalar: return multiply_only(op, l, r, "cubic array and scalar");
        case shape::vector: error("illegal operator on cubic array and vector"); return nullptr;
        case shape::matrix: error("illegal operator on cubic array and matrix"); return nullptr;
        case shape::cubic: return binary_op_cubic_cubic(op, l, r);
        default: break;
        }
        break;
    default: break;
    }
    trap("interp", __LINE__);
    return nullptr;
}

bool matrix_checks_pass(int op, const velm_object *l, const velm_object *r)
{
    const auto &a = l->u.matrix, &b = r->u.matrix;
    switch (op) {
    case VELM_OP_ADD:
    case VELM_OP_SUB:
    case VELM_OP_ELEM_MUL:
    case VELM_OP_ELEM_DIV:
        if (a.rows == b.rows && a.cols == b.cols) return true;
        error("size mismatch on matrices (%dx%d and %dx%d)", a.rows, a.cols, b.rows, b.cols);
        return false;
    case VELM_OP_MUL:
        if (a.cols == b.rows) return true;
        error("cannot multiply matrix (%d columns) by matrix (%d rows)", a.cols, b.rows);
        return false;
    case VELM_OP_DIV:
    case VELM_OP_SOLVE:
        if (b.rows == a.cols) return true;
        error("cannot solve LEQ: matrix-matrix size mismatch");
        return false;
    default: error("illegal operator on matrices"); return false;
    }
}

// A new matrix of the operand's precision and shape in the format, filled
// by the conversion slot; null after a message.
velm_object *converted_matrix(const velm_object *m, int format_id,
                              int (*convert)(velm_object *, velm_object *), const char *failure)
{
    velm_object *out =
        velm_object_new_matrix(m->precision, format_id, m->u.matrix.rows, m->u.matrix.cols);
    if (!out) return nullptr;
    if (convert(const_cast<velm_object *>(m), out) < 0) {
        error("%s", failure);
        if (out->u.matrix.storage)
            velm_object_free(out);
        else
            free(out);
        return nullptr;
    }
    return out;
}

// Brings two matrices of different formats to one: compressed-row when
// neither is dense and both can get there, else dense. False after a
// message when a conversion failed or is impossible.
bool convert_to_common_format(operand &l, operand &r)
{
    const format_proc_table *lt = velm_find_format_proc_table(l.object->format_id);
    const format_proc_table *rt = velm_find_format_proc_table(r.object->format_id);
    const int dense = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    const int crs = velm_find_format_id(VELM_CRS_FORMAT_NAME);
    auto reaches_crs = [&](const velm_object *o, const format_proc_table *t) {
        return crs >= 0 && (o->format_id == crs || (t && t->proc_to_crs));
    };
    const bool neither_dense = l.object->format_id != dense && r.object->format_id != dense;
    const bool to_crs = neither_dense && reaches_crs(l.object, lt) && reaches_crs(r.object, rt);
    const int target = to_crs ? crs : dense;
    if (target < 0) return true; // nothing to convert to: the look-up fails again

    struct side {
        operand *op;
        const format_proc_table *table;
        const char *name;
    } sides[] = {{&l, lt, "x"}, {&r, rt, "y"}};
    char message[64];
    for (side &s : sides) {
        if (s.op->object->format_id == target) continue;
        auto slot = s.table ? (to_crs ? s.table->proc_to_crs : s.table->proc_to_dense) : nullptr;
        if (!slot) {
            error("%s: proc_to_dense() not found", s.name);
            return false;
        }
        snprintf(message, sizeof message, "%s: %s() failed", s.name,
                 to_crs ? "proc_to_crs" : "proc_to_dense");
        velm_object *converted = converted_matrix(s.op->object, target, slot, message);
        if (!converted) return false;
        s.op->replace(converted);
    }
    return true;
}

// The object the module changed in place becomes the result: a temporary's
// own object leaves its variable so that releasing the value keeps it.
velm_object *take_in_place_result(operand &side)
{
    velm_object *result = side.object;
    if (side.temporary_object()) {
        side.v->temporary = 0;
        var_get_free(side.v->name);
    }
    side.object = nullptr;
    side.owned = false;
    return result;
}

velm_object *call(const module_impl &impl, operand &l, operand &r)
{
    if ((impl.placement == VELM_BINARY_LEFT && !l.make_writable()) ||
        (impl.placement == VELM_BINARY_RIGHT && !r.make_writable()))
        return nullptr;
    module_arg slots[3] = {{l.object, nullptr}, {r.object, nullptr}, {nullptr, nullptr}};
    if (impl.fn(2, slots) < 0) return nullptr;
    switch (impl.placement) {
    case VELM_BINARY_LEFT: return take_in_place_result(l);
    case VELM_BINARY_RIGHT: return take_in_place_result(r);
    case VELM_BINARY_NEW: return slots[2].object;
    default: trap("interp", __LINE__); return nullptr;
    }
}

bool bound(const value *v)
{
    if (var_get(v->name)) return true;
    error("undefined variable: %s", v->name);
    return false;
}

} // namespace

const char *binary_operator_symbol(int op)
{
    switch (op) {
    case VELM_OP_ADD: return "+";
    case VELM_OP_SUB: return "-";
    case VELM_OP_MUL: return "*";
    case VELM_OP_ELEM_MUL: return "*@";
    case VELM_OP_DIV: return "/";
    case VELM_OP_ELEM_DIV: return "/@";
    case VELM_OP_MOD: return "%";
    case VELM_OP_SOLVE: return "\\";
    default: return "<unknown>";
    }
}

module_impl *binary_op_scalar_scalar(int op, velm_object *l, velm_object *r)
{
    switch (op) {
    case VELM_OP_ADD:
    case VELM_OP_SUB:
    case VELM_OP_MUL: break;
    case VELM_OP_ELEM_MUL:
    case VELM_OP_ELEM_DIV: error("illegal operator on scalars"); return nullptr;
    case VELM_OP_DIV:
        if (is_zero(r)) {
            error("division by zero");
            return nullptr;
        }
        break;
    case VELM_OP_MOD:
        if (l->precision != VELM_PREC_INT && l->precision != VELM_PREC_LONG) {
            error("operands must be integers: \"%%\" operator");
            return nullptr;
        }
        if (is_zero(r)) {
            error("division by zero");
            return nullptr;
        }
        break;
    case VELM_OP_SOLVE:
        if (is_zero(l)) {
            error("division by zero");
            return nullptr;
        }
        break;
    default: trap("interp", __LINE__); return nullptr;
    }
    return look_up(op, l, r);
}

module_impl *binary_op_vector_vector(int op, velm_object *l, velm_object *r)
{
    switch (op) {
    case VELM_OP_ADD:
    case VELM_OP_SUB:
    case VELM_OP_ELEM_MUL:
    case VELM_OP_ELEM_DIV:
        if (l->kind != r->kind) {
            error("vector type mismatch");
            return nullptr;
        }
        break;
    case VELM_OP_MUL:
        if (l->kind == r->kind) {
            error("vectors are of the same type");
            return nullptr;
        }
        break;
    default: error("illegal operator on vectors"); return nullptr;
    }
    if (l->u.vector.length != r->u.vector.length) {
        error("vector size mismatch");
        return nullptr;
    }
    return look_up(op, l, r);
}

module_impl *binary_op_vector_matrix(int op, velm_object *l, velm_object *r)
{
    if (op != VELM_OP_MUL && op != VELM_OP_DIV) {
        error("illegal operator on vector and matrix");
        return nullptr;
    }
    if (l->kind != VELM_KIND_ROW_VECTOR) {
        error("not a row vector");
        return nullptr;
    }
    if (l->u.vector.length != r->u.matrix.rows) {
        error("size mismatch on vector and matrix");
        return nullptr;
    }
    return look_up(op, l, r);
}

module_impl *binary_op_matrix_vector(int op, velm_object *l, velm_object *r)
{
    const bool row = r->kind == VELM_KIND_ROW_VECTOR;
    const bool fits = r->u.vector.length == l->u.matrix.cols;
    switch (op) {
    case VELM_OP_MUL:
        if (row) {
            error("cannot multiply matrix by row vector");
            return nullptr;
        }
        if (!fits) {
            error("cannot multiply matrix (#rows: %d) by vector (length: %d)", l->u.matrix.cols,
                  r->u.vector.length);
            return nullptr;
        }
        break;
    case VELM_OP_SOLVE:
        if (row) {
            error("cannot solve LEQ: right-hand side is row vector");
            return nullptr;
        }
        if (!fits) {
            error("cannot solve LEQ: matrix-vector size mismatch");
            return nullptr;
        }
        break;
    default: error("illegal operator on matrix and vector"); return nullptr;
    }
    return look_up(op, l, r);
}

velm_object *do_binary_op(int op, value *left, value *right)
{
    if (!bound(left) || !bound(right)) return nullptr;
    operand l{left, var_get(left->name)}, r{right, var_get(right->name)};
    auto fail = [&]() -> velm_object * {
        l.release();
        r.release();
        return nullptr;
    };
    if (!unify_precisions(l, r) || !materialise(l, r)) return fail();

    impl_ptr impl;
    if (l.object->kind == VELM_KIND_MATRIX && r.object->kind == VELM_KIND_MATRIX) {
        if (matrix_checks_pass(op, l.object, r.object)) {
            impl.reset(look_up(op, l.object, r.object));
            // No row takes this pair of formats: look once more after
            // bringing both to one format (the shapes, checked above, stay).
            if (!impl && l.object->format_id != r.object->format_id) {
                if (!convert_to_common_format(l, r)) return fail();
                impl.reset(look_up(op, l.object, r.object));
            }
        }
    } else {
        impl.reset(dispatch(op, l.object, r.object));
    }
    if (!impl) {
        error("FATAL: no appropriate module function for %s %s %s", kind_name(l.object->kind),
              binary_operator_symbol(op), kind_name(r.object->kind));
        return fail();
    }
    velm_object *result = call(*impl, l, r);
    fail();
    return result;
}

} // namespace velm
