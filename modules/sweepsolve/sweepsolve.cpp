// The module "sweepsolve": A \ b and sweepsolve(A, b) by Gauss-Seidel sweeps
// for a square double dense A. The operator row only ever brings a double
// dense matrix and a double column vector; the function row is matched by
// argument kinds alone, so the entry point checks format and precision
// itself and refuses anything else without touching its operands.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ovi_kit.h"
#include "velm/diag.h"
#include "velm/velm.h"
#include "velm_systems/square_system.h"

namespace {

constexpr const char *who = "sweepsolve";
constexpr double tolerance = 1e-10;

// The sweep limit: 100, or the order for larger systems.
int sweep_limit(int32_t n)
{
    return n > 99 ? n : 100;
}

// A reason to refuse A and b, printed; false when they can be solved.
bool refused(const velm_object *A, const velm_object *b)
{
    if (velm_systems::refused_kinds(who, A, b)) return true;
    if (A->format_id != velm_find_format_id(VELM_DENSE_FORMAT_NAME)) {
        velm::report_from(who, "not a dense matrix");
        return true;
    }
    return velm_systems::refused_shape(who, A, b);
}

// x with A x = b from the zero start, or null after the failure's message.
velm_object *solve(const velm_object *A, const velm_object *b)
{
    const int32_t n = A->u.matrix.rows;
    velm_object *x = velm_object_new_column_vector(VELM_PREC_DOUBLE, n);
    if (!x) return nullptr;
    auto *xs = static_cast<double *>(x->u.vector.data);
    std::memset(xs, 0, size_t(n) * sizeof(double));

    ovi_matrix record{};
    record.format = OVI_DNS;
    record.n = n;
    record.values =
        static_cast<double *>(static_cast<dense_storage *>(A->u.matrix.storage)->values);

    auto *work = static_cast<double *>(velm_calloc(6 * int64_t(n), int64_t(sizeof(double)), who));
    if (!work) {
        velm_object_free(x);
        return nullptr;
    }
    const double rparam[1] = {tolerance};
    int iparam[3] = {sweep_limit(n), 0, 0};
    const int status =
        ovi_gs(static_cast<const double *>(b->u.vector.data), xs, work, rparam, iparam, &record);
    free(work);
    if (status != OVI_CONVERGED) {
        velm_object_free(x);
        velm::report_from(who, "too many iterations");
        return nullptr;
    }
    return x;
}

} // namespace

extern "C" VELM_EXPORT int sweepsolve_solve(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    const velm_object *b = argv[1].object;
    std::printf("sweepsolve_solve(0x%lx, 0x%lx)\n", velm::address(A), velm::address(b));
    if (refused(A, b)) return -1;
    argv[2].object = solve(A, b);
    return argv[2].object ? 0 : -1;
}

namespace {

const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(sweepsolve_solve, VELM_OP_SOLVE, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                    VELM_DENSE_FORMAT_NAME, VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_NEW),
    {},
};

const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(sweepsolve_solve, "vector sweepsolve(matrix, vector)"),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_sweepsolve(void)
{
    velm_register_module(who, nullptr, binary_rows, function_rows, nullptr);
}
