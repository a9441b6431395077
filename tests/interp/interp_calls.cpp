// A module of language functions and procedures for the interpreter's
// end-to-end tests of calls: in, out and inout parameters, and two
// procedures that leave their out slot as they found it.
#include <cstdio>

#include "velm/velm.h"

extern "C" {

// scalar twice(scalar): a double twice the operand's value.
VELM_EXPORT int calls_twice(int, module_arg *argv)
{
    const velm_object *a = argv[0].object;
    if (a->precision != VELM_PREC_DOUBLE)
        return -1;
    argv[1].object = velm_object_new_double(2 * a->u.scalar.d);
    return argv[1].object ? 0 : -1;
}

// extremes(vector in, scalar out, scalar out): the least and largest element
// of a double vector.
VELM_EXPORT int calls_extremes(int, module_arg *argv)
{
    const velm_object *v = argv[0].object;
    if (v->precision != VELM_PREC_DOUBLE || v->u.vector.length < 1)
        return -1;
    const auto *x = static_cast<const double *>(v->u.vector.data);
    double lo = x[0], hi = x[0];
    for (int32_t k = 1; k < v->u.vector.length; ++k) {
        lo = x[k] < lo ? x[k] : lo;
        hi = x[k] > hi ? x[k] : hi;
    }
    argv[1].object = velm_object_new_double(lo);
    argv[2].object = velm_object_new_double(hi);
    return 0;
}

// scale(vector inout, scalar in): multiplies a double vector in place.
VELM_EXPORT int calls_scale(int, module_arg *argv)
{
    velm_object *v = argv[0].object;
    const velm_object *s = argv[1].object;
    if (v->precision != VELM_PREC_DOUBLE || s->precision != VELM_PREC_DOUBLE)
        return -1;
    auto *x = static_cast<double *>(v->u.vector.data);
    for (int32_t k = 0; k < v->u.vector.length; ++k)
        x[k] *= s->u.scalar.d;
    return 0;
}

// keep(scalar out): succeeds without touching its slot.
VELM_EXPORT int calls_keep(int, module_arg *)
{
    return 0;
}

VELM_EXPORT void init_interp_calls(void)
{
    static const function_entry functions[] = {
        {calls_twice, "calls_twice", "scalar twice(scalar)", 0, {}},
        {},
    };
    static const function_entry procedures[] = {
        {calls_extremes, "calls_extremes", "extremes(vector in, scalar out, scalar out)", 0, {}},
        {calls_scale, "calls_scale", "scale(vector inout, scalar in)", 0, {}},
        {calls_keep, "calls_keep", "keep(scalar out)", 0, {}},
        {},
    };
    velm_register_module("interp_calls", nullptr, nullptr, functions, procedures);
}

} // extern "C"
