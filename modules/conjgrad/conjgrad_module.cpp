// The module "conjgrad": "\" and "/" for double dense and compressed-row
// matrices by unpreconditioned conjugate gradient. X / A solves A Y = X'
// with A itself: a row vector gives a row vector, a matrix X is transposed
// first and the n x m solution is returned as it is.
#include "conjgrad_solve.h"
#include "velm/velm.h"

namespace {

using conjgrad::storage;

constexpr const char *dense = VELM_DENSE_FORMAT_NAME;
constexpr const char *crs = VELM_CRS_FORMAT_NAME;
constexpr int matrix = VELM_KIND_MATRIX;
constexpr int column = VELM_KIND_COLUMN_VECTOR;
constexpr int row = VELM_KIND_ROW_VECTOR;

int solve(storage format, module_arg *argv)
{
    argv[2].object = conjgrad::solve_1(format, argv[0].object, argv[1].object);
    return argv[2].object ? 0 : -1;
}

// For X / A the matrix is argv[1]. With a 2 x 3 X and a 3 x 3 A, X is transposed to 3 x 2, which
// gives two right-hand sides of length 3 and a 3 x 2 result.
int divide(storage format, module_arg *argv)
{
    velm_object *left = argv[0].object;
    velm_object *transposed = nullptr;
    // A row vector needs no transposition: solve_1 reads only its length and elements, and
    // duplicates its kind into the result.
    if (left->kind == VELM_KIND_MATRIX) {
        transposed = modifier_apply_transpose(left);
        if (!transposed) return -1;
        left = transposed;
    }
    argv[2].object = conjgrad::solve_1(format, argv[1].object, left);
    // The transposed copy belongs to this call and is released whether or not the solve succeeded.
    // It must outlive solve_1, which reads it again for the residuals.
    velm_object_free(transposed);
    return argv[2].object ? 0 : -1;
}

} // namespace

extern "C" {

VELM_EXPORT int conjgrad_solve_dense(int, module_arg *argv)
{
    return solve(storage::dense, argv);
}

// The storage tag is fixed by the entry point and not looked up from the matrix. record_over casts
// A's storage by this tag, so the compressed-row entry points must be bound only to crs rows.
VELM_EXPORT int conjgrad_solve_crs(int, module_arg *argv)
{
    return solve(storage::crs, argv);
}

VELM_EXPORT int conjgrad_divide_dense(int, module_arg *argv)
{
    return divide(storage::dense, argv);
}

VELM_EXPORT int conjgrad_divide_crs(int, module_arg *argv)
{
    return divide(storage::crs, argv);
}

} // extern "C"

namespace {

// The coefficient matrix is the left operand in the solve rows and the right one in the divide
// rows. Everything else is a vector or a dense matrix, because the solver reads a matrix
// right-hand side through dense_storage. The precision stays at double since the element arrays
// are cast to double pointers.
const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(conjgrad_solve_dense, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, dense, column,
                    nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_solve_dense, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, dense, matrix,
                    dense, VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_divide_dense, VELM_OP_DIV, VELM_PREC_DOUBLE, row, nullptr, matrix,
                    dense, VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_divide_dense, VELM_OP_DIV, VELM_PREC_DOUBLE, matrix, dense, matrix,
                    dense, VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_solve_crs, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, crs, column,
                    nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_solve_crs, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, crs, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_divide_crs, VELM_OP_DIV, VELM_PREC_DOUBLE, row, nullptr, matrix, crs,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(conjgrad_divide_crs, VELM_OP_DIV, VELM_PREC_DOUBLE, matrix, dense, matrix, crs,
                    VELM_BINARY_NEW),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_conjgrad(void)
{
    // Only binary operators are registered; the unary, function and procedure tables are absent.
    velm_register_module("conjgrad", nullptr, binary_rows, nullptr, nullptr);
}
