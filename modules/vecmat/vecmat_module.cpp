// The module "vecmat": arithmetic between vectors and dense matrices. Its
// name sorts after every solver and dense-algebra module in the module
// directory, so their rows for the same pairs (linsolve's double column
// vectors, densekit's dot and matrix-vector products) are found first and
// these rows answer only what no other module takes.
#include "arith_support.h"
#include "vecmat_entries.h"

namespace arith {
const char *const module_name = "vecmat";
}

namespace {

constexpr const char *dense = VELM_DENSE_FORMAT_NAME;
constexpr int all = VELM_PREC_ALL;
constexpr int scalar = VELM_KIND_SCALAR;
constexpr int column = VELM_KIND_COLUMN_VECTOR;
constexpr int row = VELM_KIND_ROW_VECTOR;
constexpr int vector = VELM_KIND_VECTOR;
constexpr int matrix = VELM_KIND_MATRIX;

const binary_op_entry binary_rows[] = {
    // The arithmetic module scales every other vector.
    VELM_BINARY_ROW(vecmat_mul_scalar_column, VELM_OP_MUL, VELM_PREC_DOUBLE, scalar, nullptr,
                    column, nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_mul_column_scalar, VELM_OP_MUL, VELM_PREC_DOUBLE, column, nullptr,
                    scalar, nullptr, VELM_BINARY_NEW),

    VELM_BINARY_ROW(vecmat_add_vector, VELM_OP_ADD, all, vector, nullptr, vector, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_sub_vector, VELM_OP_SUB, all, vector, nullptr, vector, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_elem_mul_vector, VELM_OP_ELEM_MUL, all, vector, nullptr, vector, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_elem_div_vector, VELM_OP_ELEM_DIV, all, vector, nullptr, vector, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_dot_row_column, VELM_OP_MUL, all, row, nullptr, column, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_outer_column_row, VELM_OP_MUL, all, column, nullptr, row, nullptr,
                    VELM_BINARY_NEW),

    VELM_BINARY_ROW(vecmat_add_dense, VELM_OP_ADD, all, matrix, dense, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_sub_dense, VELM_OP_SUB, all, matrix, dense, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_elem_mul_dense, VELM_OP_ELEM_MUL, all, matrix, dense, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_elem_div_dense, VELM_OP_ELEM_DIV, all, matrix, dense, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_mul_dense_dense, VELM_OP_MUL, all, matrix, dense, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_mul_dense_column, VELM_OP_MUL, all, matrix, dense, column, nullptr,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(vecmat_mul_row_dense, VELM_OP_MUL, all, row, nullptr, matrix, dense,
                    VELM_BINARY_NEW),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_vecmat(void)
{
    velm_register_module("vecmat", nullptr, binary_rows, nullptr, nullptr);
}
