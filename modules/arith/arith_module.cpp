// The module "arith": its operator and function tables and init_arith.
#include "arith_entries.h"

namespace {

constexpr const char *dense = VELM_DENSE_FORMAT_NAME;
constexpr int all = VELM_PREC_ALL;
constexpr int integers = VELM_PREC_INT | VELM_PREC_LONG;
constexpr int scalar = VELM_KIND_SCALAR;
constexpr int column = VELM_KIND_COLUMN_VECTOR;
constexpr int row = VELM_KIND_ROW_VECTOR;
constexpr int vector = VELM_KIND_VECTOR;
constexpr int matrix = VELM_KIND_MATRIX;
constexpr int cubic = VELM_KIND_CUBIC_ARRAY;

#define UNARY(fn, op, kinds, format) {fn, #fn, op, all, kinds, format, VELM_UNARY_NEW, 0}
#define BINARY(fn, op, prec, lk, lf, rk, rf) {fn, #fn, op, prec, lk, lf, rk, rf, VELM_BINARY_NEW, 0}

// Scalars, vectors and cubic arrays share one row per operator; dense
// matrices have their own, restricted to the dense format.
const unary_op_entry unary_rows[] = {
    UNARY(arith_negate, VELM_OP_NEGATE, scalar | vector | cubic, nullptr),
    UNARY(arith_negate, VELM_OP_NEGATE, matrix, dense),
    UNARY(arith_conjugate, VELM_OP_CONJUGATE, scalar | vector | cubic, nullptr),
    UNARY(arith_conjugate, VELM_OP_CONJUGATE, matrix, dense),
    UNARY(arith_transpose, VELM_OP_TRANSPOSE, scalar | vector | cubic, nullptr),
    UNARY(arith_transpose, VELM_OP_TRANSPOSE, matrix, dense),
    UNARY(arith_conjugate_transpose, VELM_OP_CONJUGATE_TRANSPOSE, scalar | vector | cubic, nullptr),
    UNARY(arith_conjugate_transpose, VELM_OP_CONJUGATE_TRANSPOSE, matrix, dense),
    {},
};

// This module sorts before linsolve and densekit in the module directory, so
// its rows would shadow theirs: the pairs those modules answer are left out
// (double column vectors scaled, added and subtracted; float and double dot
// products; double and double complex dense matrix times column vector).
constexpr int no_double = all & ~VELM_PREC_DOUBLE;
constexpr int no_dot = all & ~(VELM_PREC_FLOAT | VELM_PREC_DOUBLE);
constexpr int no_matvec = all & ~(VELM_PREC_DOUBLE | VELM_PREC_DOUBLE_COMPLEX);

const binary_op_entry binary_rows[] = {
    BINARY(arith_add_scalar, VELM_OP_ADD, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_sub_scalar, VELM_OP_SUB, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_mul_scalar, VELM_OP_MUL, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_div_scalar, VELM_OP_DIV, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_mod_scalar, VELM_OP_MOD, integers, scalar, nullptr, scalar, nullptr),
    BINARY(arith_left_div_scalar, VELM_OP_SOLVE, all, scalar, nullptr, scalar, nullptr),

    BINARY(arith_mul_scalar_array, VELM_OP_MUL, all, scalar, nullptr, row | cubic, nullptr),
    BINARY(arith_mul_scalar_array, VELM_OP_MUL, no_double, scalar, nullptr, column, nullptr),
    BINARY(arith_mul_scalar_array, VELM_OP_MUL, all, scalar, nullptr, matrix, dense),
    BINARY(arith_mul_array_scalar, VELM_OP_MUL, all, row | cubic, nullptr, scalar, nullptr),
    BINARY(arith_mul_array_scalar, VELM_OP_MUL, no_double, column, nullptr, scalar, nullptr),
    BINARY(arith_mul_array_scalar, VELM_OP_MUL, all, matrix, dense, scalar, nullptr),

    BINARY(arith_add_vector, VELM_OP_ADD, all, row, nullptr, row, nullptr),
    BINARY(arith_add_vector, VELM_OP_ADD, no_double, column, nullptr, column, nullptr),
    BINARY(arith_sub_vector, VELM_OP_SUB, all, row, nullptr, row, nullptr),
    BINARY(arith_sub_vector, VELM_OP_SUB, no_double, column, nullptr, column, nullptr),
    BINARY(arith_elem_mul_vector, VELM_OP_ELEM_MUL, all, vector, nullptr, vector, nullptr),
    BINARY(arith_elem_div_vector, VELM_OP_ELEM_DIV, all, vector, nullptr, vector, nullptr),
    BINARY(arith_dot_row_column, VELM_OP_MUL, no_dot, row, nullptr, column, nullptr),
    BINARY(arith_outer_column_row, VELM_OP_MUL, all, column, nullptr, row, nullptr),

    BINARY(arith_add_dense, VELM_OP_ADD, all, matrix, dense, matrix, dense),
    BINARY(arith_sub_dense, VELM_OP_SUB, all, matrix, dense, matrix, dense),
    BINARY(arith_elem_mul_dense, VELM_OP_ELEM_MUL, all, matrix, dense, matrix, dense),
    BINARY(arith_elem_div_dense, VELM_OP_ELEM_DIV, all, matrix, dense, matrix, dense),
    BINARY(arith_mul_dense_dense, VELM_OP_MUL, all, matrix, dense, matrix, dense),
    BINARY(arith_mul_dense_column, VELM_OP_MUL, no_matvec, matrix, dense, column, nullptr),
    BINARY(arith_mul_row_dense, VELM_OP_MUL, all, row, nullptr, matrix, dense),
    {},
};

const function_entry function_rows[] = {
    {arith_sqrt, "arith_sqrt", "scalar sqrt(scalar)", 0, {}},
    {arith_length, "arith_length", "scalar length(vector)", 0, {}},
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_arith(void)
{
    velm_register_module("arith", unary_rows, binary_rows, function_rows, nullptr);
}
