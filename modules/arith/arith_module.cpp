// The module "arith": its operator and function tables and init_arith.
#include "arith_entries.h"
#include "arith_support.h"

namespace arith {
// The extern declaration in arith_support.h gives this const external linkage. Without that
// include, a namespace-scope const would be local to this unit, and the other units' error
// messages could not link to it.
const char *const module_name = "arith";
}

namespace {

// Stands in the format column beside a matrix operand; operands of the other kinds carry nullptr
// there.
constexpr const char *dense = VELM_DENSE_FORMAT_NAME;
constexpr int all = VELM_PREC_ALL;
// Used by the % row alone. It matches arith_mod_scalar, which computes only for integral element
// types and reports an error for the others.
constexpr int integers = VELM_PREC_INT | VELM_PREC_LONG;
constexpr int scalar = VELM_KIND_SCALAR;
constexpr int column = VELM_KIND_COLUMN_VECTOR;
constexpr int row = VELM_KIND_ROW_VECTOR;
// The unary rows take both vector kinds at once. The multiplication rows name row and column
// separately, because only columns give up double.
constexpr int vector = VELM_KIND_VECTOR;
constexpr int matrix = VELM_KIND_MATRIX;
constexpr int cubic = VELM_KIND_CUBIC_ARRAY;

// Scalars, vectors and cubic arrays share one row per operator; dense
// matrices have their own, restricted to the dense format.
const unary_op_entry unary_rows[] = {
    VELM_UNARY_ROW(arith_negate, VELM_OP_NEGATE, all, scalar | vector | cubic, nullptr,
                   VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_negate, VELM_OP_NEGATE, all, matrix, dense, VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_conjugate, VELM_OP_CONJUGATE, all, scalar | vector | cubic, nullptr,
                   VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_conjugate, VELM_OP_CONJUGATE, all, matrix, dense, VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_transpose, VELM_OP_TRANSPOSE, all, scalar | vector | cubic, nullptr,
                   VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_transpose, VELM_OP_TRANSPOSE, all, matrix, dense, VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_conjugate_transpose, VELM_OP_CONJUGATE_TRANSPOSE, all,
                   scalar | vector | cubic, nullptr, VELM_UNARY_NEW),
    VELM_UNARY_ROW(arith_conjugate_transpose, VELM_OP_CONJUGATE_TRANSPOSE, all, matrix, dense,
                   VELM_UNARY_NEW),
    {},
};

// linsolve, later in the module directory, scales double column vectors;
// the module vecmat, last, takes them when linsolve is absent.
constexpr int not_double = all & ~VELM_PREC_DOUBLE;

// Each row ties one entry point to an operator, a precision mask and the kind and format of both
// operands. A double scalar times a double row vector matches here, but the same scalar times a
// double column vector matches no row, since the column rows use not_double. A new precision or
// kind must be handled by the entry point before its mask is widened.
const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(arith_add_scalar, VELM_OP_ADD, all, scalar, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_sub_scalar, VELM_OP_SUB, all, scalar, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mul_scalar, VELM_OP_MUL, all, scalar, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_div_scalar, VELM_OP_DIV, all, scalar, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mod_scalar, VELM_OP_MOD, integers, scalar, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_left_div_scalar, VELM_OP_SOLVE, all, scalar, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),

    VELM_BINARY_ROW(arith_mul_scalar_array, VELM_OP_MUL, all, scalar, nullptr, row | cubic, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mul_scalar_array, VELM_OP_MUL, not_double, scalar, nullptr, column,
                    nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mul_scalar_array, VELM_OP_MUL, all, scalar, nullptr, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mul_array_scalar, VELM_OP_MUL, all, row | cubic, nullptr, scalar, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mul_array_scalar, VELM_OP_MUL, not_double, column, nullptr, scalar,
                    nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(arith_mul_array_scalar, VELM_OP_MUL, all, matrix, dense, scalar, nullptr,
                    VELM_BINARY_NEW),
    {},
};

// The string gives the name and signature used in the language, while the first argument is the
// C++ entry point. Both functions put their result into argv[1], after their single operand.
const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(arith_sqrt, "scalar sqrt(scalar)"),
    VELM_FUNCTION_ROW(arith_length, "scalar length(vector)"),
    {},
};

} // namespace

// C linkage keeps the name unmangled, so the module can be found by the plain symbol init_arith.
extern "C" VELM_EXPORT void init_arith(void)
{
    // No row counts are passed, so each table has to end with its empty row. The tables have
    // static storage and stay valid after this returns. The last argument is the procedure table,
    // which this module does not have.
    velm_register_module("arith", unary_rows, binary_rows, function_rows, nullptr);
}
