// get_residual_history(): the residual history of the last solve, as long
// as lis_status says it was.
#include <cstdio>
#include <cstring>

#include "linsolve_entries.h"
#include "lis_borrowed.h"
#include "velm/diag.h"

namespace {

// Entries of the history the status describes: one per iteration after a
// success, one fewer after a breakdown or the iteration limit. The status is
// a client's variable: counted in 64 bits, any count it holds stays exact.
int64_t history_length(const double *status)
{
    const int64_t iterations = linsolve::status_int(status[LIS_STATUS_ITER - 1]);
    switch (linsolve::status_int(status[LIS_STATUS_RET - 1])) {
    case LIS_SUCCESS: return iterations;
    case LIS_BREAKDOWN:
    case LIS_MAXITER: return iterations - 1;
    default: return 0;
    }
}

} // namespace

using namespace linsolve;

int linsolve_get_residual_history(int argc, module_arg *argv)
{
    printf("linsolve: linsolve_get_residual_history()\n");
    if (argc != 0) return -1;
    const int output = current_settings().option(LIS_OPTIONS_OUTPUT);
    if (output != LIS_PRINT_MEM && output != LIS_PRINT_ALL) {
        velm::report_from("linsolve", "residual history not available");
        return -1;
    }
    const velm_object *status = var_get("lis_status");
    if (!status) {
        velm::report_from("linsolve", "lis_status not found");
        return -1;
    }
    if (status->kind != VELM_KIND_COLUMN_VECTOR || status->precision != VELM_PREC_DOUBLE ||
        status->u.vector.length != LIS_STATUS_LEN) {
        velm::report_from("linsolve", "broken lis_status");
        return -1;
    }
    const int64_t length = history_length(static_cast<const double *>(status->u.vector.data));
    if (length <= 0) {
        velm::report_from("linsolve", "no residual history available");
        return -1;
    }
    const int32_t n = static_cast<int32_t>(length); // at most INT32_MAX iterations
    work_vector history(n);
    if (!history.ok()) return -1;
    lis_get_residual_history(history.get());
    velm_object *result = velm_object_new_column_vector(VELM_PREC_DOUBLE, n);
    if (!result) return -1;
    std::memcpy(result->u.vector.data, history.values(), sizeof(double) * (size_t)n);
    argv[0].object = result;
    return 0;
}
