// The module "gefasolve": the procedure linpack(A, b, x, t) solves A x = b
// for a square double dense A with dgefa_ and dgesl_, reporting the time of
// the two steps, the flop rate and the residual measured with A as the
// server holds it. A singular A is reported by the info line alone: the
// solve runs on, its non-finite result is handed back and the call
// succeeds, as callers of this procedure expect.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "blas_threads.h"
#include "linpack.h"
#include "velm/diag.h"
#include "velm/velm.h"
#include "velm_systems/square_system.h"

namespace {

constexpr const char *who = "gefasolve";

double *dense_values(const velm_object *A)
{
    return static_cast<double *>(static_cast<dense_storage *>(A->u.matrix.storage)->values);
}

// Whether A and b can be solved; a refusal has printed its line where there
// is one.
bool acceptable(const velm_object *A, const velm_object *b)
{
    if (A->kind != VELM_KIND_MATRIX || b->kind != VELM_KIND_COLUMN_VECTOR ||
        A->format_id != velm_find_format_id(VELM_DENSE_FORMAT_NAME))
        return false;
    return !velm_systems::refused_shape(who, A, b);
}

// ||b - A x|| with a(i, j) at a[i + n*j].
double residual_norm(const double *a, int64_t n, const double *b, const double *x)
{
    double sum = 0.0;
    for (int64_t i = 0; i < n; ++i) {
        double r = b[i];
        for (int64_t j = 0; j < n; ++j) r -= a[i + n * j] * x[j];
        sum += r * r;
    }
    return std::sqrt(sum);
}

struct work_arrays {
    double *a = nullptr;
    int *ipvt = nullptr;
    ~work_arrays()
    {
        free(a);
        free(ipvt);
    }
};

} // namespace

extern "C" VELM_EXPORT int linpack(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    const velm_object *b = argv[1].object;
    std::printf("gefasolve: linpack(0x%lx, 0x%lx, out)\n", velm::address(A), velm::address(b));
    if (!acceptable(A, b)) return -1;

    const int n = A->u.matrix.rows;
    const int64_t count = int64_t(n) * n;
    work_arrays work;
    work.a = static_cast<double *>(velm_malloc(count * int64_t(sizeof(double)), who));
    work.ipvt = static_cast<int *>(velm_malloc(int64_t(n) * int64_t(sizeof(int)), who));
    if (!work.a || !work.ipvt) return -1;
    std::memcpy(work.a, dense_values(A), size_t(count) * sizeof(double));

    // The factor and the solve are made of vector operations of at most n
    // elements each.
    velm::fit_blas_threads(2.0 * n);
    int info = 0;
    const double t0 = velm_wtime();
    dgefa_(work.a, &n, &n, work.ipvt, &info);
    const double factor_time = velm_wtime() - t0;
    if (info > 0) velm::report_from(who, "linpack: info > 0");

    velm_object *x = velm_object_duplicate(b, 1);
    if (!x) return -1;
    auto *xs = static_cast<double *>(x->u.vector.data);
    const int job = 0;
    const double t1 = velm_wtime();
    dgesl_(work.a, &n, &n, work.ipvt, xs, &job);
    const double t = factor_time + (velm_wtime() - t1);

    const double order = n;
    std::printf("computation time: %.3lfs (%.3lf Mflops)\n", t,
                (2.0 * order * order * order / 3.0 + 2.0 * order * order) / (t * 1e6));
    std::printf(
        "||b-Ax|| = %e\n",
        residual_norm(dense_values(A), n, static_cast<const double *>(b->u.vector.data), xs));

    velm_object *time = velm_object_new_double(t);
    if (!time) {
        velm_object_free(x);
        return -1;
    }
    argv[2].object = x;
    argv[3].object = time;
    return 0;
}

namespace {

const function_entry procedure_rows[] = {
    VELM_FUNCTION_ROW(linpack, "linpack(matrix \"" VELM_DENSE_FORMAT_NAME
                               "\" in, vector in, vector out, scalar out)"),
    {},
};

} // namespace

extern "C" VELM_EXPORT void init_gefasolve(void)
{
    velm_register_module(who, nullptr, nullptr, nullptr, procedure_rows);
}
