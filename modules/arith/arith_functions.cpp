// The language functions sqrt (of a scalar) and length (of a vector).
#include <cmath>

#include "arith_entries.h"
#include "arith_support.h"

using namespace arith;

// Square root in the scalar's own precision; int and long give a double.
// A negative real operand gives NaN, as in the mathematics library.
int arith_sqrt(int argc, module_arg *argv)
{
    velm_object *a = argv[0].object;
    trace("arith_sqrt", a);
    if (argc != 1 || a->kind != VELM_KIND_SCALAR) {
        velm::report_from(module_name, "sqrt: a scalar expected");
        return -1;
    }
    velm_object *r = nullptr;
    switch (a->precision) {
    case VELM_PREC_FLOAT: r = velm_object_new_float(std::sqrt(a->u.scalar.s)); break;
    case VELM_PREC_DOUBLE: r = velm_object_new_double(std::sqrt(a->u.scalar.d)); break;
    case VELM_PREC_COMPLEX: {
        auto z = std::sqrt(std::complex<float>(a->u.scalar.c[0], a->u.scalar.c[1]));
        r = velm_object_new_complex(z.real(), z.imag());
        break;
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        auto z = std::sqrt(std::complex<double>(a->u.scalar.z[0], a->u.scalar.z[1]));
        r = velm_object_new_double_complex(z.real(), z.imag());
        break;
    }
    case VELM_PREC_INT: r = velm_object_new_double(std::sqrt((double)a->u.scalar.i)); break;
    case VELM_PREC_LONG: r = velm_object_new_double(std::sqrt((double)a->u.scalar.l)); break;
    default: velm::report_from(module_name, "sqrt: unknown precision %d", a->precision); return -1;
    }
    if (!r) {
        velm::report_from(module_name, "out of memory");
        return -1;
    }
    argv[1].object = r;
    return 0;
}

// The number of elements of a row or column vector, as an int scalar.
int arith_length(int argc, module_arg *argv)
{
    velm_object *a = argv[0].object;
    trace("arith_length", a);
    if (argc != 1 || !is_vector(a)) {
        velm::report_from(module_name, "length: a vector expected");
        return -1;
    }
    velm_object *r = velm_object_new_int(a->u.vector.length);
    if (!r) {
        velm::report_from(module_name, "out of memory");
        return -1;
    }
    argv[1].object = r;
    return 0;
}
