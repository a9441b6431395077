// Shared pieces of the module's operator and function entry points.
#pragma once

#include "rowsparse_arith.h"
#include "rowsparse_internal.h"

namespace rowsparse {

inline constexpr const char *op_unit = "rowsparse_op";

// Runs fn(element_tag<T>) for the precision; an unknown one prints the trap
// line of rowsparse_op and gives fallback.
template <class R, class F> R for_precision(int precision, int line, R fallback, F &&fn)
{
    if (velm_element_size(precision) == 0) {
        trap(op_unit, line);
        return fallback;
    }
    return velm_elements::with_element_type(precision, fallback, fn);
}

// A value of an object's scalar payload read as T.
template <class T> T scalar_value(const velm_object *scalar)
{
    return velm_elements::load<T>(&scalar->u.scalar);
}

} // namespace rowsparse

extern "C" {
int velm_crs_negate(int argc, module_arg *argv);
int velm_crs_complex_conjugate(int argc, module_arg *argv);
int velm_crs_transpose(int argc, module_arg *argv);
int velm_crs_conjugate_transpose(int argc, module_arg *argv);
int velm_crs_mul_matrix_vector(int argc, module_arg *argv);
int velm_crs_mul_vector_matrix(int argc, module_arg *argv);
int velm_crs_mul_matrix_scalar(int argc, module_arg *argv);
int velm_crs_mul_scalar_matrix(int argc, module_arg *argv);
int velm_crs_add_matrix_matrix(int argc, module_arg *argv);
int velm_crs_sub_matrix_matrix(int argc, module_arg *argv);
int velm_crs_mul_matrix_matrix(int argc, module_arg *argv);
int velm_crs_mul_matrix_elementwise(int argc, module_arg *argv);
int velm_crs_div_matrix_elementwise(int argc, module_arg *argv);
int velm_crs_add_dense_matrix(int argc, module_arg *argv);
}
