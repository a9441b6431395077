// Table rows of the module; each table ends at a row without entry point.
#include "rowsparse_tables.h"

#include "rowsparse_functions.h"
#include "rowsparse_op.h"

namespace rowsparse {

namespace {

constexpr int32_t all = VELM_PREC_ALL;
constexpr int32_t matrix = VELM_KIND_MATRIX;
constexpr const char *crs = VELM_CRS_FORMAT_NAME;
constexpr const char *dense = VELM_DENSE_FORMAT_NAME;

#define UNARY(fn, op, placement) {fn, #fn, op, all, matrix, crs, placement, 0}
const unary_op_entry unary_rows[] = {
    UNARY(velm_crs_negate, VELM_OP_NEGATE, VELM_UNARY_IN_PLACE),
    UNARY(velm_crs_complex_conjugate, VELM_OP_CONJUGATE, VELM_UNARY_IN_PLACE),
    UNARY(velm_crs_transpose, VELM_OP_TRANSPOSE, VELM_UNARY_NEW),
    UNARY(velm_crs_conjugate_transpose, VELM_OP_CONJUGATE_TRANSPOSE, VELM_UNARY_NEW),
    {nullptr, "", 0, 0, 0, nullptr, 0, 0},
};
#undef UNARY

#define BINARY(fn, op, lk, lf, rk, rf, placement) {fn, #fn, op, all, lk, lf, rk, rf, placement, 0}
const binary_op_entry binary_rows[] = {
    BINARY(velm_crs_mul_matrix_vector, VELM_OP_MUL, matrix, crs, VELM_KIND_COLUMN_VECTOR,
           nullptr, VELM_BINARY_NEW),
    BINARY(velm_crs_mul_vector_matrix, VELM_OP_MUL, VELM_KIND_ROW_VECTOR, nullptr, matrix, crs,
           VELM_BINARY_NEW),
    BINARY(velm_crs_mul_matrix_scalar, VELM_OP_MUL, matrix, crs, VELM_KIND_SCALAR, nullptr,
           VELM_BINARY_LEFT),
    BINARY(velm_crs_mul_scalar_matrix, VELM_OP_MUL, VELM_KIND_SCALAR, nullptr, matrix, crs,
           VELM_BINARY_RIGHT),
    BINARY(velm_crs_add_matrix_matrix, VELM_OP_ADD, matrix, crs, matrix, crs, VELM_BINARY_NEW),
    BINARY(velm_crs_sub_matrix_matrix, VELM_OP_SUB, matrix, crs, matrix, crs, VELM_BINARY_NEW),
    BINARY(velm_crs_mul_matrix_matrix, VELM_OP_MUL, matrix, crs, matrix, crs, VELM_BINARY_NEW),
    BINARY(velm_crs_mul_matrix_elementwise, VELM_OP_ELEM_MUL, matrix, crs, matrix, crs,
           VELM_BINARY_NEW),
    BINARY(velm_crs_div_matrix_elementwise, VELM_OP_ELEM_DIV, matrix, crs, matrix, crs,
           VELM_BINARY_NEW),
    BINARY(velm_crs_add_dense_matrix, VELM_OP_ADD, matrix, dense, matrix, crs, VELM_BINARY_LEFT),
    BINARY(velm_crs_add_dense_matrix, VELM_OP_ADD, matrix, crs, matrix, dense, VELM_BINARY_RIGHT),
    {nullptr, "", 0, 0, 0, nullptr, 0, nullptr, 0, 0},
};
#undef BINARY

#define FUNCTION(fn, text) {fn, #fn, text, 0, {}}
const function_entry function_rows[] = {
    FUNCTION(velm_crs_func_zeros_1, "matrix zeros(scalar)"),
    FUNCTION(velm_crs_func_zeros_2, "matrix zeros(scalar, scalar)"),
    FUNCTION(velm_crs_func_eye, "matrix eye(scalar)"),
    FUNCTION(velm_crs_func_fliplr, "matrix fliplr(matrix)"),
    FUNCTION(velm_crs_func_flipud, "matrix flipud(matrix)"),
    FUNCTION(velm_crs_func_diag_1, "matrix diag(vector)"),
    FUNCTION(velm_crs_func_diag_2, "matrix diag(vector, scalar)"),
    FUNCTION(velm_crs_func_diag_2, "matrix diag(scalar, scalar)"),
    FUNCTION(velm_crs_func_diagvec, "vector diagvec(matrix)"),
    FUNCTION(velm_crs_func_sparse, "matrix sparse(vector, vector, vector, scalar, scalar)"),
    FUNCTION(velm_crs_func_sparse, "matrix sparse(vector, vector, scalar, scalar, scalar)"),
    FUNCTION(velm_crs_func_nnz, "scalar nnz(matrix)"),
    {nullptr, "", "", 0, {}},
};

const function_entry procedure_rows[] = {
    FUNCTION(velm_crs_proc_split, "split(matrix in, matrix out, matrix out, matrix out)"),
    {nullptr, "", "", 0, {}},
};
#undef FUNCTION

} // namespace

const unary_op_entry *unary_op_table() { return unary_rows; }
const binary_op_entry *binary_op_table() { return binary_rows; }
const function_entry *function_table() { return function_rows; }
const function_entry *procedure_table() { return procedure_rows; }

} // namespace rowsparse
