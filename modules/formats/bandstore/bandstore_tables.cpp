// The module's operator and function rows and its registration.
#include "bandstore_op.h"
#include "velm/band_record.h"

namespace {

// Tells the server which operand kinds, formats and precisions lead to which entry point. Scaling
// accepts all precisions, while the matrix-vector product and the solve take only the floating
// ones.
constexpr int32_t matrix = VELM_KIND_MATRIX;
constexpr int32_t floating =
    VELM_PREC_FLOAT | VELM_PREC_DOUBLE | VELM_PREC_COMPLEX | VELM_PREC_DOUBLE_COMPLEX;
constexpr const char *band = VELM_BAND_FORMAT_NAME;

// The last field names the operand that is overwritten with the result: the left one for matrix
// times scalar, the right one in the other rows. The solve has two rows, one for a vector and one
// for a dense matrix. No count is passed on, so the empty row ends the table.
const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(velm_band_general_band_matvec, VELM_OP_MUL, floating, matrix, band,
                    VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(velm_band_mul_matrix_scalar, VELM_OP_MUL, VELM_PREC_ALL, matrix, band,
                    VELM_KIND_SCALAR, nullptr, VELM_BINARY_LEFT),
    VELM_BINARY_ROW(velm_band_mul_scalar_matrix, VELM_OP_MUL, VELM_PREC_ALL, VELM_KIND_SCALAR,
                    nullptr, matrix, band, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(velm_band_general_band_lu_solve, VELM_OP_SOLVE, floating, matrix, band,
                    VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(velm_band_general_band_lu_solve, VELM_OP_SOLVE, floating, matrix, band, matrix,
                    VELM_DENSE_FORMAT_NAME, VELM_BINARY_RIGHT),
    {},
};

const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(velm_band_func_band_to_crs, "matrix CRS(matrix)"),
    VELM_FUNCTION_ROW(velm_band_func_crs_to_band, "matrix band(matrix)"),
    VELM_FUNCTION_ROW(velm_band_func_rcond, "scalar rcond(matrix)"),
    {},
};

} // namespace

extern "C" VELM_EXPORT int init_bandstore_op(const char *name)
{
    velm_register_module(name, nullptr, binary_rows, function_rows, nullptr);
    return 0;
}
