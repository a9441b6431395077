// Entry points of the module linsolve, bound by name from its table rows.
// Solves and divisions put a new object into argv[2]; the vector rows and
// the products change the operand their row names; functions put their
// result after their arguments.
#pragma once

#include "velm/velm.h"

#define LINSOLVE_ENTRY(name) VELM_EXPORT int name(int argc, module_arg *argv)

extern "C" {
// A \ B and L / A for dense and compressed-row A
LINSOLVE_ENTRY(linsolve_solve_dense);
LINSOLVE_ENTRY(linsolve_divide_dense);
LINSOLVE_ENTRY(linsolve_solve_crs);
LINSOLVE_ENTRY(linsolve_divide_crs);

// double column vectors: s * v and v * s (v changed), a + b and a - b (b
// changed), A * x (x changed)
LINSOLVE_ENTRY(linsolve_mul_scalar_vector);
LINSOLVE_ENTRY(linsolve_mul_vector_scalar);
LINSOLVE_ENTRY(linsolve_add_vector_vector);
LINSOLVE_ENTRY(linsolve_sub_vector_vector);
LINSOLVE_ENTRY(linsolve_matvec_dense);
LINSOLVE_ENTRY(linsolve_matvec_crs);

// x . y of two double vectors into argv[2]; in no table
LINSOLVE_ENTRY(linsolve_dot);

// language functions norm2(vector), get_residual_history()
LINSOLVE_ENTRY(linsolve_func_norm2);
LINSOLVE_ENTRY(linsolve_get_residual_history);
}
