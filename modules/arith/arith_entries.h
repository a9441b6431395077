// Entry points of the arithmetic module, bound by name from its table rows.
// Unary entry points put a new object into argv[1]; binary ones into argv[2];
// functions into argv[1]. Operands are never changed.
#pragma once

#include "velm/velm.h"

#define ARITH_ENTRY(name) VELM_EXPORT int name(int argc, module_arg *argv)

extern "C" {
// scalar (op) scalar
ARITH_ENTRY(arith_add_scalar);
ARITH_ENTRY(arith_sub_scalar);
ARITH_ENTRY(arith_mul_scalar);
ARITH_ENTRY(arith_div_scalar);
ARITH_ENTRY(arith_mod_scalar);
ARITH_ENTRY(arith_left_div_scalar);

// unary operators on scalars, vectors, dense matrices, cubic arrays
ARITH_ENTRY(arith_negate);
ARITH_ENTRY(arith_conjugate);
ARITH_ENTRY(arith_transpose);
ARITH_ENTRY(arith_conjugate_transpose);

// scalar * (vector, dense matrix, cubic array) and the reverse
ARITH_ENTRY(arith_mul_scalar_array);
ARITH_ENTRY(arith_mul_array_scalar);

// language functions
ARITH_ENTRY(arith_sqrt);
ARITH_ENTRY(arith_length);
}
