// Binary operators: precision unification, the checks of each pair of
// kinds, the look-up among the modules' rows and the call.
#pragma once

#include "interp/value.h"
#include "velm/velm.h"

namespace velm {

// The result of the operator on the two values, owned by the caller; null
// after the failure has been reported. The values are not released here.
velm_object *do_binary_op(int op, value *left, value *right);

// The operator's symbol ("+", "*@", ...), "<unknown>" for other codes.
const char *binary_operator_symbol(int op);

// The checks of one pair of kinds followed by the look-up: the
// implementation (freed by the caller), or null, after a message when a
// check failed.
module_impl *binary_op_scalar_scalar(int op, velm_object *l, velm_object *r);
module_impl *binary_op_vector_vector(int op, velm_object *l, velm_object *r);
module_impl *binary_op_vector_matrix(int op, velm_object *l, velm_object *r);
module_impl *binary_op_matrix_vector(int op, velm_object *l, velm_object *r);

} // namespace velm
