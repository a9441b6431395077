// The module "linsolve": its tables, its integer constants and
// init_linsolve.
#include "linsolve_entries.h"
#include "linsolve_internal.h"

namespace {

// In the rows below a matrix operand carries one of these two format names, while a scalar or
// vector operand carries nullptr in that place.
constexpr const char *dense = VELM_DENSE_FORMAT_NAME;
constexpr const char *crs = VELM_CRS_FORMAT_NAME;
constexpr int scalar = VELM_KIND_SCALAR;
constexpr int column = VELM_KIND_COLUMN_VECTOR;
constexpr int row = VELM_KIND_ROW_VECTOR;
constexpr int matrix = VELM_KIND_MATRIX;

const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(linsolve_solve_dense, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, dense, column,
                    nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_solve_dense, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, dense, matrix,
                    dense, VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_divide_dense, VELM_OP_DIV, VELM_PREC_DOUBLE, row, nullptr, matrix,
                    dense, VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_divide_dense, VELM_OP_DIV, VELM_PREC_DOUBLE, matrix, dense, matrix,
                    dense, VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_solve_crs, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, crs, column,
                    nullptr, VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_solve_crs, VELM_OP_SOLVE, VELM_PREC_DOUBLE, matrix, crs, matrix, dense,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_divide_crs, VELM_OP_DIV, VELM_PREC_DOUBLE, row, nullptr, matrix, crs,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_divide_crs, VELM_OP_DIV, VELM_PREC_DOUBLE, matrix, dense, matrix, crs,
                    VELM_BINARY_NEW),
    VELM_BINARY_ROW(linsolve_mul_scalar_vector, VELM_OP_MUL, VELM_PREC_DOUBLE, scalar, nullptr,
                    column, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(linsolve_mul_vector_scalar, VELM_OP_MUL, VELM_PREC_DOUBLE, column, nullptr,
                    scalar, nullptr, VELM_BINARY_LEFT),
    VELM_BINARY_ROW(linsolve_add_vector_vector, VELM_OP_ADD, VELM_PREC_DOUBLE, column, nullptr,
                    column, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(linsolve_sub_vector_vector, VELM_OP_SUB, VELM_PREC_DOUBLE, column, nullptr,
                    column, nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(linsolve_matvec_dense, VELM_OP_MUL, VELM_PREC_DOUBLE, matrix, dense, column,
                    nullptr, VELM_BINARY_RIGHT),
    VELM_BINARY_ROW(linsolve_matvec_crs, VELM_OP_MUL, VELM_PREC_DOUBLE, matrix, crs, column,
                    nullptr, VELM_BINARY_RIGHT),
    {},
};

// Both history names lead to the same entry, so a client may call either. An entry puts its result
// just after its arguments: norm2 takes one and fills argv[1], the history takes none and fills
// argv[0].
const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(linsolve_func_norm2, "scalar norm2(vector)"),
    VELM_FUNCTION_ROW(linsolve_get_residual_history, "vector lis_get_residual_history()"),
    VELM_FUNCTION_ROW(linsolve_get_residual_history, "vector get_residual_history()"),
    {},
};

// One integer variable to create on the server. The LIS_OPTIONS_ and LIS_STATUS_ values are
// positions counted from 1, which is why the C++ code subtracts 1 before it indexes an array with
// them.
struct constant {
    const char *name;
    int32_t value;
};

// Builds name and value from one spelling, so the two cannot drift apart: CONSTANT(LIS_PRINT_MEM)
// gives {"LIS_PRINT_MEM", LIS_PRINT_MEM}. The # operator takes its argument unexpanded; passing
// the name through a further macro first could turn the text into the number.
#define CONSTANT(name)                                                                             \
    {                                                                                              \
#name, name                                                                                \
    }

// Created in this order: clients and their tests see the variables so.
const constant constants[] = {
    CONSTANT(LIS_PARAMS_RESID),       CONSTANT(LIS_PARAMS_W),
    CONSTANT(LIS_PARAMS_RELAX),       CONSTANT(LIS_PARAMS_DROP),
    CONSTANT(LIS_PARAMS_ALPHA),       CONSTANT(LIS_PARAMS_TAU),
    CONSTANT(LIS_PARAMS_SIGMA),       CONSTANT(LIS_PARAMS_GAMMA),
    CONSTANT(LIS_PARAMS_SSOR_W),      CONSTANT(LIS_PARAMS_PRESID),
    CONSTANT(LIS_PARAMS_PW),

    CONSTANT(LIS_OPTIONS_SOLVER),     CONSTANT(LIS_OPTIONS_PRECON),
    CONSTANT(LIS_OPTIONS_MAXITER),    CONSTANT(LIS_OPTIONS_OUTPUT),
    CONSTANT(LIS_OPTIONS_RESTART),    CONSTANT(LIS_OPTIONS_ELL),
    CONSTANT(LIS_OPTIONS_SCALE),      CONSTANT(LIS_OPTIONS_FILL),
    CONSTANT(LIS_OPTIONS_M),          CONSTANT(LIS_OPTIONS_PSOLVER),
    CONSTANT(LIS_OPTIONS_PMAXITER),   CONSTANT(LIS_OPTIONS_PRESTART),
    CONSTANT(LIS_OPTIONS_PELL),       CONSTANT(LIS_OPTIONS_PADDING),
    CONSTANT(LIS_OPTIONS_ISLEVEL),

    CONSTANT(LIS_STATUS_RET),         CONSTANT(LIS_STATUS_ITER),
    CONSTANT(LIS_STATUS_RESID),       CONSTANT(LIS_STATUS_TIMES),
    CONSTANT(LIS_STATUS_PTIMES),      CONSTANT(LIS_STATUS_ITIMES),

    CONSTANT(LIS_SOLVER_CG),          CONSTANT(LIS_SOLVER_BICG),
    CONSTANT(LIS_SOLVER_CGS),         CONSTANT(LIS_SOLVER_BICGSTAB),
    CONSTANT(LIS_SOLVER_BICGSTABL),   CONSTANT(LIS_SOLVER_GPBICG),
    CONSTANT(LIS_SOLVER_ORTHOMIN),    CONSTANT(LIS_SOLVER_GMRES),
    CONSTANT(LIS_SOLVER_QMR),         CONSTANT(LIS_SOLVER_JACOBI),
    CONSTANT(LIS_SOLVER_GS),          CONSTANT(LIS_SOLVER_SOR),

    CONSTANT(LIS_PRECON_TYPE_NONE),   CONSTANT(LIS_PRECON_TYPE_JACOBI),
    CONSTANT(LIS_PRECON_TYPE_ILU),    CONSTANT(LIS_PRECON_TYPE_SSOR),
    CONSTANT(LIS_PRECON_TYPE_HYBRID), CONSTANT(LIS_PRECON_TYPE_IS),
    CONSTANT(LIS_PRECON_TYPE_SAI),    CONSTANT(LIS_PRECON_TYPE_SAAMG),
    CONSTANT(LIS_PRECON_TYPE_RIC2S),

    CONSTANT(LIS_SCALE_NONE),         CONSTANT(LIS_SCALE_JACOBI),
    CONSTANT(LIS_SCALE_SYMM_DIAG),

    CONSTANT(LIS_PRINT_NONE),         CONSTANT(LIS_PRINT_MEM),
    CONSTANT(LIS_PRINT_OUT),          CONSTANT(LIS_PRINT_ALL),
};

// 11 parameters, 15 options, 6 status positions, 12 solvers, 9 preconditioners, 3 scalings and 4
// print modes make 60. An entry lost or added by accident stops the build; a deliberate change
// must update the number.
static_assert(sizeof constants / sizeof constants[0] == 60);

} // namespace

extern "C" VELM_EXPORT void init_linsolve(void)
{
    // Vectors, work arrays and copies sized from the operands go through
    // the server's memory policy.
    lis_set_memory_check(velm_memory_admit);
    // Has to precede the first solve, because current_settings() starts from a copy of what is set
    // here. It also creates lis_options and lis_params when they are absent, so they come before
    // the constants below.
    linsolve::initialise_settings();
    for (const constant &c : constants) {
        velm_object *o = velm_object_new_int(c.value);
        // When an object cannot be made, that constant is left out and the loop goes on; the
        // module is still registered.
        if (o) var_add(c.name, o);
    }
    // Registration comes last, when the settings and constants that the entries and their clients
    // use are in place.
    velm_register_module("linsolve", nullptr, binary_rows, function_rows, nullptr);
}
