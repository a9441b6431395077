// Entry points of the vector and matrix arithmetic module, bound by name from
// its table rows. Each puts a new object into argv[2]; operands are never
// changed.
#pragma once

#include "velm/velm.h"

#define VECMAT_ENTRY(name) VELM_EXPORT int name(int argc, module_arg *argv)

extern "C" {
// scalar * double column vector and the reverse
VECMAT_ENTRY(vecmat_mul_scalar_column);
VECMAT_ENTRY(vecmat_mul_column_scalar);

// vector (op) vector of the same kind, row * column, column * row
VECMAT_ENTRY(vecmat_add_vector);
VECMAT_ENTRY(vecmat_sub_vector);
VECMAT_ENTRY(vecmat_elem_mul_vector);
VECMAT_ENTRY(vecmat_elem_div_vector);
VECMAT_ENTRY(vecmat_dot_row_column);
VECMAT_ENTRY(vecmat_outer_column_row);

// dense (op) dense, dense * column vector, row vector * dense
VECMAT_ENTRY(vecmat_add_dense);
VECMAT_ENTRY(vecmat_sub_dense);
VECMAT_ENTRY(vecmat_elem_mul_dense);
VECMAT_ENTRY(vecmat_elem_div_dense);
VECMAT_ENTRY(vecmat_mul_dense_dense);
VECMAT_ENTRY(vecmat_mul_dense_column);
VECMAT_ENTRY(vecmat_mul_row_dense);
}
