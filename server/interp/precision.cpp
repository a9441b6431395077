// Precision join and in-place widening of scalars, ranges, vectors, cubic
// arrays and (through their format) matrices.
#include "interp/precision.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/names.h"
#include "interp/elements.h"

namespace velm {

namespace {

// Every precision an operand of the given precision may be widened to,
// itself included.
int upper_bounds(int precision)
{
    // Each code is a bit, so a set of precisions is an OR of codes and join_precision can
    // intersect two sets with &. The set for long has neither float nor complex in it. An unknown
    // code gives the empty set, which makes the join 0.
    switch (precision) {
    case VELM_PREC_INT: return VELM_PREC_ALL;
    case VELM_PREC_LONG: return VELM_PREC_LONG | VELM_PREC_DOUBLE | VELM_PREC_DOUBLE_COMPLEX;
    case VELM_PREC_FLOAT:
        return VELM_PREC_FLOAT | VELM_PREC_DOUBLE | VELM_PREC_COMPLEX | VELM_PREC_DOUBLE_COMPLEX;
    case VELM_PREC_DOUBLE: return VELM_PREC_DOUBLE | VELM_PREC_DOUBLE_COMPLEX;
    case VELM_PREC_COMPLEX: return VELM_PREC_COMPLEX | VELM_PREC_DOUBLE_COMPLEX;
    case VELM_PREC_DOUBLE_COMPLEX: return VELM_PREC_DOUBLE_COMPLEX;
    default: return 0;
    }
}

// One element as real and imaginary parts; int and long read exactly into
// long double where a double could round a long.
struct parts {
    // The imaginary part stays 0 for real input, so widening a real element to a complex one needs
    // no case of its own.
    long double re = 0, im = 0;
};

parts read_element(const void *element, int precision)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return {*static_cast<const float *>(element), 0};
    case VELM_PREC_DOUBLE: return {*static_cast<const double *>(element), 0};
    // A complex element is two adjacent floats with the real part first; double complex has the
    // same layout with doubles.
    case VELM_PREC_COMPLEX: {
        const auto *c = static_cast<const float *>(element);
        return {c[0], c[1]};
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        const auto *z = static_cast<const double *>(element);
        return {z[0], z[1]};
    }
    case VELM_PREC_INT: return {(long double)*static_cast<const int32_t *>(element), 0};
    case VELM_PREC_LONG: return {(long double)*static_cast<const int64_t *>(element), 0};
    default: return {};
    }
}

// Writes the element of precision `from` widened to precision `to`.
void widen_element(const void *in, int from, void *out, int to)
{
    // Apart from long itself, only int may widen to long, so the input is read as int32_t without
    // consulting from. The integer copy bypasses the floating-point form used below.
    if (to == VELM_PREC_LONG) {
        *static_cast<int64_t *>(out) = *static_cast<const int32_t *>(in);
        return;
    }
    // Going through one common form takes one case for each source and one for each target,
    // instead of one for each pair. Rounding to the target's type happens only when it is written.
    const parts v = read_element(in, from);
    switch (to) {
    case VELM_PREC_FLOAT: *static_cast<float *>(out) = float(v.re); break;
    case VELM_PREC_DOUBLE: *static_cast<double *>(out) = double(v.re); break;
    case VELM_PREC_COMPLEX: {
        auto *c = static_cast<float *>(out);
        c[0] = float(v.re);
        c[1] = float(v.im);
        break;
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        auto *z = static_cast<double *>(out);
        z[0] = double(v.re);
        z[1] = double(v.im);
        break;
    }
    default: trap("interp", __LINE__); break;
    }
}

// A new element array of count elements widened from `from` to `to`; null
// when out of memory (after the memory policy's message).
void *widened_array(const void *data, int64_t count, int from, int to)
{
    // The output needs an array of its own because elements can grow: an int written as a double
    // in place would cover the next int as well.
    void *out = new_element_array(count, to, "converted elements");
    if (!out) return nullptr;
    for (int64_t k = 0; k < count; ++k)
        widen_element(element_at(data, from, k), from, element_at(out, to, k), to);
    return out;
}

// The old value is copied out first, so reading and writing use separate storage. Nothing is
// allocated, so this conversion reports success every time.
int convert_scalar_precision(velm_object *object, int precision)
{
    auto value = object->u.scalar;
    widen_element(&value, object->precision, &object->u.scalar, precision);
    return 0;
}

// Writes out the values the range stands for: start 3 and count 3 widened to double give 3.0, 4.0,
// 5.0. A negative count is treated as 0.
int convert_range_precision(velm_object *object, int precision)
{
    const int32_t count = object->u.range.count > 0 ? object->u.range.count : 0;
    void *data = new_element_array(count, precision, "vector");
    if (!data) return -1;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t v = object->u.range.start + k;
        widen_element(&v, VELM_PREC_INT, element_at(data, precision, k), precision);
    }
    // The object becomes a vector only once its array is filled, so a failed allocation leaves it
    // a range. The range's start and count are not read after this point.
    object->kind = VELM_KIND_COLUMN_VECTOR;
    object->u.vector.length = count;
    object->u.vector.data = data;
    return 0;
}

// The old array is freed only after the new one is complete, so a failure leaves the object as it
// was. The precision field still holds the old code here; convert_precision updates it afterwards.
int convert_vector_precision(velm_object *object, int precision)
{
    void *data =
        widened_array(object->u.vector.data, object->u.vector.length, object->precision, precision);
    if (!data) return -1;
    free(object->u.vector.data);
    object->u.vector.data = data;
    return 0;
}

int convert_cubic_array_precision(velm_object *object, int precision)
{
    // The cast on the first factor makes the whole product 64-bit: 2000 by 2000 by 2000 is
    // 8000000000, which does not fit in int32_t.
    const int64_t count = int64_t(object->u.cubic.d0) * object->u.cubic.d1 * object->u.cubic.d2;
    void *data = widened_array(object->u.cubic.data, count, object->precision, precision);
    if (!data) return -1;
    free(object->u.cubic.data);
    object->u.cubic.data = data;
    return 0;
}

// The format does the widening through its proc_pconv entry. A missing entry or a negative return
// gives a message and -1, and convert_precision then leaves the precision field alone.
int convert_matrix_precision(velm_object *object, int precision)
{
    const format_proc_table *table = velm_find_format_proc_table(object->format_id);
    if (!table) return -1;
    if (!table->proc_pconv) {
        error("proc_pconv() not defined (fatal)");
        return -1;
    }
    if (table->proc_pconv(object, precision) < 0) {
        error("proc_pconv() failed (fatal)");
        return -1;
    }
    return 0;
}

} // namespace

// Intersects the two sets and looks for the member whose own set equals the intersection. Long and
// float share double and double complex, which is exactly the set of double, so the join is
// double; double and complex share only double complex. The loop stops at VELM_PREC_LONG, so a
// code with a higher bit would not be tried.
int join_precision(int a, int b)
{
    const int common = upper_bounds(a) & upper_bounds(b);
    // The least common upper bound is the one whose own bounds are all of them.
    for (int p = 1; p <= VELM_PREC_LONG; p <<= 1)
        if ((common & p) && upper_bounds(p) == common) return p;
    return 0;
}

int convert_precision(velm_object *object, int precision)
{
    // Both are saved for the message below, because a range is already a column vector by then.
    const int from = object->precision, kind = object->kind;
    int status = -1;
    switch (object->kind) {
    case VELM_KIND_SCALAR: status = convert_scalar_precision(object, precision); break;
    case VELM_KIND_RANGE: status = convert_range_precision(object, precision); break;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: status = convert_vector_precision(object, precision); break;
    case VELM_KIND_CUBIC_ARRAY: status = convert_cubic_array_precision(object, precision); break;
    case VELM_KIND_MATRIX: status = convert_matrix_precision(object, precision); break;
    default: trap("interp", __LINE__); return -1;
    }
    if (status < 0) return -1;
    // Set only after success, since the helpers above read this field as the precision to convert
    // from.
    object->precision = precision;
    printf("converted %s of %s (0x%lx) to %s\n", kind_name(kind), precision_name(from),
           address(object), precision_name(precision));
    velm_object_pprint(object, 1);
    return 0;
}

} // namespace velm
