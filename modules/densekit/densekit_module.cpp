// The module "densekit": its operator, function and procedure tables.
#include "densekit.h"

namespace {

constexpr const char *dense = VELM_DENSE_FORMAT_NAME;
constexpr const char *crs = VELM_CRS_FORMAT_NAME;
// The four element types LAPACK has routines for; int and long operands match no row that uses
// this mask.
constexpr int lapack_precisions =
    VELM_PREC_FLOAT | VELM_PREC_DOUBLE | VELM_PREC_COMPLEX | VELM_PREC_DOUBLE_COMPLEX;
constexpr int column = VELM_KIND_COLUMN_VECTOR;
constexpr int row = VELM_KIND_ROW_VECTOR;
constexpr int matrix = VELM_KIND_MATRIX;

// The last column tells where the result goes. The products and solves overwrite the column vector
// on the right, and the divisions name the row vector on the left. The dot product needs a new
// object, because its result is a scalar.
const binary_op_entry _binary_op_table[] = {
    VELM_BINARY_ROW(densekit_double_mat_vec_product, VELM_OP_MUL, VELM_PREC_DOUBLE, matrix, dense,
                    column, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(densekit_doublecomplex_mat_vec_product, VELM_OP_MUL, VELM_PREC_DOUBLE_COMPLEX,
                    matrix, dense, column, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(densekit_solve, VELM_OP_SOLVE, lapack_precisions, matrix, dense, column,
                    nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(densekit_solve, VELM_OP_SOLVE, lapack_precisions, matrix, crs, column, nullptr,
                    VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(densekit_divide, VELM_OP_DIV, lapack_precisions, row, nullptr, matrix, dense,
                    VELM_BINARY_LEFT),
    VELM_BINARY_ROW(densekit_divide, VELM_OP_DIV, lapack_precisions, row, nullptr, matrix, crs,
                    VELM_BINARY_LEFT),
    VELM_BINARY_ROW(densekit_dot_product, VELM_OP_MUL, VELM_PREC_FLOAT | VELM_PREC_DOUBLE, row,
                    nullptr, column, nullptr, VELM_BINARY_NEW),
    {},
};

const function_entry _function_table[] = {
    VELM_FUNCTION_ROW(densekit_func_rcond, "scalar rcond(matrix)"),
    {},
};

// densekit_solve is bound here as well as under the solve operator. Both uses have the same
// argument order: matrix first, then the vector that is overwritten.
const function_entry _procedure_table[] = {
    VELM_FUNCTION_ROW(densekit_solve, "solve(matrix in, vector inout)"),
    VELM_FUNCTION_ROW(densekit_proc_svd, "svd(matrix in, matrix out, matrix out, matrix out)"),
    {},
};

} // namespace

// C linkage comes from the declaration in densekit.h, so that include must stay for the symbol to
// keep its plain name.
void init_densekit(void)
{
    velm_register_module("densekit", nullptr, _binary_op_table, _function_table, _procedure_table);
}
