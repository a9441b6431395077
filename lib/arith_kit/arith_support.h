// Helpers shared by the arithmetic entry points: messages, traces, element
// access and construction of result objects.
#pragma once

#include <cstdint>

#include "velm/diag.h"
#include "velm/velm.h"
#include "velm_elements/element_arith.h"

namespace arith {

using namespace velm_elements;

// The name of the module the kit is linked into; each module defines it.
extern const char *const module_name;

// "<name>(0x<a>)\n" or "<name>(0x<a>, 0x<b>)\n" on standard output.
void trace(const char *name, const velm_object *a);
void trace(const char *name, const velm_object *a, const velm_object *b);

int dense_format_id();
bool is_dense(const velm_object *object);
inline bool is_vector(const velm_object *object)
{
    return object->kind == VELM_KIND_COLUMN_VECTOR || object->kind == VELM_KIND_ROW_VECTOR;
}

// The element array of a vector, dense matrix or cubic array, or the value of
// a scalar; its element count.
void *elements_of(velm_object *object);
const void *elements_of(const velm_object *object);
int64_t element_count_of(const velm_object *object);

// A new object of the same kind, precision and shape as the model (a dense
// matrix for a matrix model), elements not set; null after a message.
velm_object *new_like(const velm_object *model);
// A new scalar, vector of the kind (4 or 8), dense matrix or cubic array,
// elements not set; null after a message.
velm_object *new_scalar(int precision);
velm_object *new_vector(int kind, int precision, int32_t length);
velm_object *new_dense(int precision, int32_t rows, int32_t cols);
velm_object *new_cubic(int precision, int32_t d0, int32_t d1, int32_t d2);

// The end of an entry point that made r: r goes into *result when rc is 0
// and is freed otherwise; 0 or -1.
int deliver(velm_object *r, int rc, module_arg *result);

// Entry point body for "*" of a scalar (in argv[scalar_slot]) and a vector,
// dense matrix or cubic array: a new object in argv[2]; name is the entry
// point's name for its trace.
int scale(const char *name, int argc, module_arg *argv, int scalar_slot);

// Calls fn(element_tag<T>{}) with the element type of the precision; an
// unknown precision reports and gives -1.
template <class F> int for_precision(int precision, F &&fn)
{
    int rc = with_element_type(precision, -2, fn);
    if (rc == -2) {
        velm::report_from(module_name, "unknown precision %d", precision);
        return -1;
    }
    return rc;
}

// r = a (op) b element by element, where a, b and r have one precision and
// element count; op(x, y, &out) is false for a division by zero, reported
// for name. 0 or -1.
template <class Op>
int combine_elements(const char *name, const velm_object *a, const velm_object *b, velm_object *r,
                     Op op)
{
    return for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T *x = static_cast<const T *>(elements_of(a));
        const T *y = static_cast<const T *>(elements_of(b));
        T *out = static_cast<T *>(elements_of(r));
        for (int64_t k = 0, n = element_count_of(a); k < n; ++k)
            if (!op(x[k], y[k], &out[k])) {
                velm::report_from(module_name, "%s: division by zero", name);
                return -1;
            }
        return 0;
    });
}

// The element operations of "+", "-", "*@" and "/@" for combine_elements.
inline constexpr auto add_elements = [](auto x, auto y, auto *out) {
    *out = add(x, y);
    return true;
};
inline constexpr auto subtract_elements = [](auto x, auto y, auto *out) {
    *out = subtract(x, y);
    return true;
};
inline constexpr auto multiply_elements = [](auto x, auto y, auto *out) {
    *out = multiply(x, y);
    return true;
};
inline constexpr auto divide_elements = [](auto x, auto y, auto *out) { return divide(x, y, out); };

} // namespace arith
