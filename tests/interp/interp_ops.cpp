// A small operator module for the interpreter's in-process tests: scalar
// arithmetic with each result placement, vector sums and three unary
// operators (one in place), computed in long double and stored in the operand precision.
#include <cstdlib>
#include <cstring>

#include "velm/velm.h"

namespace {

// One complex type in long double carries a value of whichever precision, so add, sub and mul need
// a single version each; real operands simply have im at 0.
struct number {
    long double re = 0, im = 0;
};

// A scalar's value lies in the object itself and k is ignored; a vector's lies in a separate
// buffer, stepped by the element size. The pointer is valid as long as the object keeps that
// storage.
void *element(velm_object *o, int32_t k)
{
    if (o->kind == VELM_KIND_SCALAR) return &o->u.scalar;
    return static_cast<char *>(o->u.vector.data) +
           size_t(k) * size_t(velm_element_size(o->precision));
}

number get(velm_object *o, int32_t k)
{
    const void *p = element(o, k);
    switch (o->precision) {
    case VELM_PREC_FLOAT: return {*static_cast<const float *>(p), 0};
    case VELM_PREC_DOUBLE: return {*static_cast<const double *>(p), 0};
    case VELM_PREC_COMPLEX:
        return {static_cast<const float *>(p)[0], static_cast<const float *>(p)[1]};
    case VELM_PREC_DOUBLE_COMPLEX:
        return {static_cast<const double *>(p)[0], static_cast<const double *>(p)[1]};
    case VELM_PREC_INT: return {(long double)*static_cast<const int32_t *>(p), 0};
    default: return {(long double)*static_cast<const int64_t *>(p), 0};
    }
}

// The imaginary part is dropped when the target precision is real, and the integer cases truncate
// toward zero, so 2.75 is stored as 2.
void set(velm_object *o, int32_t k, number v)
{
    void *p = element(o, k);
    switch (o->precision) {
    case VELM_PREC_FLOAT: *static_cast<float *>(p) = float(v.re); break;
    case VELM_PREC_DOUBLE: *static_cast<double *>(p) = double(v.re); break;
    case VELM_PREC_COMPLEX:
        static_cast<float *>(p)[0] = float(v.re);
        static_cast<float *>(p)[1] = float(v.im);
        break;
    case VELM_PREC_DOUBLE_COMPLEX:
        static_cast<double *>(p)[0] = double(v.re);
        static_cast<double *>(p)[1] = double(v.im);
        break;
    case VELM_PREC_INT: *static_cast<int32_t *>(p) = int32_t(v.re); break;
    default: *static_cast<int64_t *>(p) = int64_t(v.re); break;
    }
}

int32_t count(const velm_object *o)
{
    return o->kind == VELM_KIND_SCALAR ? 1 : o->u.vector.length;
}

// Both operands' element k is read before out's element k is written, so out may be the same
// object as a or b, which the two in-place operators rely on. The count comes from out; vector
// operands must be at least as long.
template <class F> void apply(velm_object *out, velm_object *a, velm_object *b, F f)
{
    for (int32_t k = 0; k < count(out); ++k) set(out, k, f(get(a, k), get(b, k)));
}

number add(number x, number y)
{
    return {x.re + y.re, x.im + y.im};
}
number sub(number x, number y)
{
    return {x.re - y.re, x.im - y.im};
}
number mul(number x, number y)
{
    // With x = 1 + 2i and y = 3i this gives re = 0 - 6 = -6 and im = 3 + 0 = 3.
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

} // namespace

extern "C" {

VELM_EXPORT int ops_add(int, module_arg *argv)
{
    // No values need copying, because apply overwrites the result element by element; the
    // duplicate supplies the kind, length and precision of the left operand.
    velm_object *r = velm_object_duplicate(argv[0].object, 0);
    if (!r) return -1;
    apply(r, argv[0].object, argv[1].object, add);
    argv[2].object = r;
    return 0;
}

VELM_EXPORT int ops_sub_in_left(int, module_arg *argv)
{
    // The difference replaces the left operand and no slot is filled; the VELM_BINARY_LEFT row has
    // to agree with this, as it tells the interpreter where the result is.
    apply(argv[0].object, argv[0].object, argv[1].object, sub);
    return 0;
}

VELM_EXPORT int ops_mul_in_right(int, module_arg *argv)
{
    apply(argv[1].object, argv[0].object, argv[1].object, mul);
    return 0;
}

VELM_EXPORT int ops_fail(int, module_arg *)
{
    return -1;
}

VELM_EXPORT int ops_negate(int, module_arg *argv)
{
    // Here the values must be copied, since the loop reads each element from the duplicate itself
    // before negating it.
    velm_object *r = velm_object_duplicate(argv[0].object, 1);
    if (!r) return -1;
    for (int32_t k = 0; k < count(r); ++k) {
        number v = get(r, k);
        set(r, k, {-v.re, -v.im});
    }
    argv[1].object = r;
    return 0;
}

VELM_EXPORT int ops_conjugate_in_place(int, module_arg *argv)
{
    velm_object *r = argv[0].object;
    for (int32_t k = 0; k < count(r); ++k) {
        number v = get(r, k);
        set(r, k, {v.re, -v.im});
    }
    return 0;
}

// Only the kind changes: a vector's elements keep their order. The second test must be an else
// branch, or a row vector just turned into a column would be turned back. A scalar comes out as a
// plain copy.
VELM_EXPORT int ops_transpose(int, module_arg *argv)
{
    velm_object *r = velm_object_duplicate(argv[0].object, 1);
    if (!r) return -1;
    if (r->kind == VELM_KIND_ROW_VECTOR)
        r->kind = VELM_KIND_COLUMN_VECTOR;
    else if (r->kind == VELM_KIND_COLUMN_VECTOR)
        r->kind = VELM_KIND_ROW_VECTOR;
    argv[1].object = r;
    return 0;
}

VELM_EXPORT void init_interp_ops(void)
{
    constexpr int all = VELM_PREC_ALL, s = VELM_KIND_SCALAR, v = VELM_KIND_VECTOR;
    static const unary_op_entry unary[] = {
        VELM_UNARY_ROW(ops_negate, VELM_OP_NEGATE, all, s | v, nullptr, VELM_UNARY_NEW),
        VELM_UNARY_ROW(ops_transpose, VELM_OP_TRANSPOSE, all, s | v, nullptr, VELM_UNARY_NEW),
        VELM_UNARY_ROW(ops_conjugate_in_place, VELM_OP_CONJUGATE, all, s | v, nullptr,
                       VELM_UNARY_IN_PLACE),
        {},
    };
    // Scalars and vectors get separate ops_add rows, so no row pairs a scalar with a vector.
    // Registration passes no row count, so the empty row has to stay last.
    static const binary_op_entry binary[] = {
        VELM_BINARY_ROW(ops_add, VELM_OP_ADD, all, s, nullptr, s, nullptr, VELM_BINARY_NEW),
        VELM_BINARY_ROW(ops_add, VELM_OP_ADD, all, v, nullptr, v, nullptr, VELM_BINARY_NEW),
        VELM_BINARY_ROW(ops_sub_in_left, VELM_OP_SUB, all, s, nullptr, s, nullptr,
                        VELM_BINARY_LEFT),
        VELM_BINARY_ROW(ops_mul_in_right, VELM_OP_MUL, all, s, nullptr, s, nullptr,
                        VELM_BINARY_RIGHT),
        VELM_BINARY_ROW(ops_fail, VELM_OP_DIV, all, s, nullptr, s, nullptr, VELM_BINARY_NEW),
        {},
    };
    velm_register_module("interp_ops", unary, binary, nullptr, nullptr);
}

} // extern "C"
