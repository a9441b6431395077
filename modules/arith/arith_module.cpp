// The module "arith": its operator and function tables and init_arith.
#include "arith_entries.h"
#include "arith_support.h"

namespace arith {
const char *const module_name = "arith";
}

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

// linsolve, later in the module directory, scales double column vectors;
// the module vecmat, last, takes them when linsolve is absent.
constexpr int not_double = all & ~VELM_PREC_DOUBLE;

const binary_op_entry binary_rows[] = {
    BINARY(arith_add_scalar, VELM_OP_ADD, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_sub_scalar, VELM_OP_SUB, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_mul_scalar, VELM_OP_MUL, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_div_scalar, VELM_OP_DIV, all, scalar, nullptr, scalar, nullptr),
    BINARY(arith_mod_scalar, VELM_OP_MOD, integers, scalar, nullptr, scalar, nullptr),
    BINARY(arith_left_div_scalar, VELM_OP_SOLVE, all, scalar, nullptr, scalar, nullptr),

    BINARY(arith_mul_scalar_array, VELM_OP_MUL, all, scalar, nullptr, row | cubic, nullptr),
    BINARY(arith_mul_scalar_array, VELM_OP_MUL, not_double, scalar, nullptr, column, nullptr),
    BINARY(arith_mul_scalar_array, VELM_OP_MUL, all, scalar, nullptr, matrix, dense),
    BINARY(arith_mul_array_scalar, VELM_OP_MUL, all, row | cubic, nullptr, scalar, nullptr),
    BINARY(arith_mul_array_scalar, VELM_OP_MUL, not_double, column, nullptr, scalar, nullptr),
    BINARY(arith_mul_array_scalar, VELM_OP_MUL, all, matrix, dense, scalar, nullptr),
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
