// Table rows of the module; each table ends at a row without entry point.
#include "rowsparse_tables.h"

#include "rowsparse_functions.h"
#include "rowsparse_op.h"

namespace rowsparse {

namespace {

// Static rows tie each entry point to the operator, operand kinds and formats it serves, or to the
// signature text under which it is called. The arrays are private to this unit and leave it as
// pointers to their first row, without a length. A new row must therefore go before the empty one
// that closes its table.
constexpr int32_t all = VELM_PREC_ALL;
constexpr int32_t matrix = VELM_KIND_MATRIX;
// Rows carry format names, not numbers; the numeric id of a format is looked up at run time, as
// crs_format_id does.
constexpr const char *crs = VELM_CRS_FORMAT_NAME;
constexpr const char *dense = VELM_DENSE_FORMAT_NAME;

// The last column has to agree with how the function returns its result: negation and conjugation
// overwrite argv[0] and set no output, while the two transposes leave argv[0] alone and put a new
// matrix in argv[1].
const unary_op_entry unary_rows[] = {
    VELM_UNARY_ROW(velm_crs_negate, VELM_OP_NEGATE, all, matrix, crs, VELM_UNARY_IN_PLACE),
    VELM_UNARY_ROW(velm_crs_complex_conjugate, VELM_OP_CONJUGATE, all, matrix, crs,
                   VELM_UNARY_IN_PLACE),
    VELM_UNARY_ROW(velm_crs_transpose, VELM_OP_TRANSPOSE, all, matrix, crs, VELM_UNARY_NEW),
    VELM_UNARY_ROW(velm_crs_conjugate_transpose, VELM_OP_CONJUGATE_TRANSPOSE, all, matrix, crs,
                   VELM_UNARY_NEW),
    {},
};

// Rows for the same operator differ in operand kinds and formats; vector and scalar operands have
// a null format. With VELM_BINARY_LEFT or VELM_BINARY_RIGHT, the side named is that of the matrix
// in a product with a scalar, and that of the dense operand in a mixed sum. The mixed sum is
// entered twice with one function, so that function meets its operands in either order.
const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(velm_crs_mul_matrix_vector, VELM_OP_MUL, all, matrix, crs,
                    VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_mul_vector_matrix, VELM_OP_MUL, all, VELM_KIND_ROW_VECTOR, nullptr,
                    matrix, crs, VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_mul_matrix_scalar, VELM_OP_MUL, all, matrix, crs, VELM_KIND_SCALAR,
                    nullptr, VELM_BINARY_LEFT),
    VELM_BINARY_ROW(velm_crs_mul_scalar_matrix, VELM_OP_MUL, all, VELM_KIND_SCALAR, nullptr, matrix,
                    crs, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(velm_crs_add_matrix_matrix, VELM_OP_ADD, all, matrix, crs, matrix, crs,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_sub_matrix_matrix, VELM_OP_SUB, all, matrix, crs, matrix, crs,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_mul_matrix_matrix, VELM_OP_MUL, all, matrix, crs, matrix, crs,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_mul_matrix_elementwise, VELM_OP_ELEM_MUL, all, matrix, crs, matrix,
                    crs, VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_div_matrix_elementwise, VELM_OP_ELEM_DIV, all, matrix, crs, matrix,
                    crs, VELM_BINARY_NEW),
    VELM_BINARY_ROW(velm_crs_add_dense_matrix, VELM_OP_ADD, all, matrix, dense, matrix, crs,
                    VELM_BINARY_LEFT),
    VELM_BINARY_ROW(velm_crs_add_dense_matrix, VELM_OP_ADD, all, matrix, crs, matrix, dense,
                    VELM_BINARY_RIGHT),
    {},
};

// One function may stand behind several signatures: velm_crs_func_diag_2 and velm_crs_func_sparse
// each have two rows that differ in whether one argument is a vector or a scalar, so they can be
// called with either kind in that place.
const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(velm_crs_func_zeros_1, "matrix zeros(scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_zeros_2, "matrix zeros(scalar, scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_eye, "matrix eye(scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_fliplr, "matrix fliplr(matrix)"),
    VELM_FUNCTION_ROW(velm_crs_func_flipud, "matrix flipud(matrix)"),
    VELM_FUNCTION_ROW(velm_crs_func_diag_1, "matrix diag(vector)"),
    VELM_FUNCTION_ROW(velm_crs_func_diag_2, "matrix diag(vector, scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_diag_2, "matrix diag(scalar, scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_diagvec, "vector diagvec(matrix)"),
    VELM_FUNCTION_ROW(velm_crs_func_sparse,
                      "matrix sparse(vector, vector, vector, scalar, scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_sparse,
                      "matrix sparse(vector, vector, scalar, scalar, scalar)"),
    VELM_FUNCTION_ROW(velm_crs_func_nnz, "scalar nnz(matrix)"),
    {},
};

// The argument order is the one velm_crs_proc_split uses: the input in argv[0], then the lower,
// diagonal and upper parts in argv[1] to argv[3].
const function_entry procedure_rows[] = {
    VELM_FUNCTION_ROW(velm_crs_proc_split, "split(matrix in, matrix out, matrix out, matrix out)"),
    {},
};

} // namespace

// The tables have static storage, so the pointers handed out here and below stay valid without
// being freed.
const unary_op_entry *unary_op_table()
{
    return unary_rows;
}
const binary_op_entry *binary_op_table()
{
    return binary_rows;
}
const function_entry *function_table()
{
    return function_rows;
}
const function_entry *procedure_table()
{
    return procedure_rows;
}

} // namespace rowsparse
