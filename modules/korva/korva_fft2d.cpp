// fft and ifft of double-complex dense matrices, each direction with the
// last plan it made; the forward run prints its speed.
#include <cmath>
#include <cstdio>

#include "korva.h"
#include "korva_module.h"
#include "velm/diag.h"

namespace {

// A transform checks its matrix, creates the output, gets a plan for the matrix's shape and runs
// that plan from input to output. Each direction has its own cache of one plan, which lives across
// calls and is replaced when the shape changes. Alternating between two shapes thus plans anew
// each time, while repeated calls of one shape plan once.
struct MatrixPlanCache {
    korva_plan *plan = nullptr;
    int32_t rows = 0, cols = 0;
};

MatrixPlanCache p2f; // forward
MatrixPlanCache p2b; // backward

korva_complex *elements(velm_object *matrix)
{
    auto *storage = static_cast<dense_storage *>(matrix->u.matrix.storage);
    return static_cast<korva_complex *>(storage->values);
}

korva_plan *plan_for(MatrixPlanCache &cache, velm_object *in, velm_object *out, int sign)
{
    const int32_t rows = in->u.matrix.rows, cols = in->u.matrix.cols;
    // Both dimensions must match, not just their product: a 4 x 8 plan does not serve an 8 x 4
    // matrix.
    if (cache.plan != nullptr && cache.rows == rows && cache.cols == cols) return cache.plan;
    if (cache.plan != nullptr) {
        korva_destroy_plan(cache.plan);
        // Cleared before the steps that can fail, so a failure leaves an empty cache and not a
        // pointer to a destroyed plan. The old rows and cols may remain, as they are read only
        // when plan is set.
        cache.plan = nullptr;
    }
    // A whole-matrix scratch array and twiddle table and the row and column
    // plans' arrays.
    const int64_t plan_elements = 2 * int64_t(rows) * cols + 3 * (int64_t(rows) + cols);
    // For a 4 x 8 matrix the estimate is 2 * 32 + 3 * 12 = 100 complex values.
    if (!velm_memory_admit(plan_elements * int64_t(sizeof(korva_complex)), "fft plan"))
        return nullptr;
    korva_plan *plan =
        korva_plan_dft_2d(rows, cols, rows, elements(in), elements(out), sign, kKorvaModuleFlags);
    if (plan == nullptr) return nullptr;
    cache.plan = plan;
    cache.rows = rows;
    cache.cols = cols;
    return plan;
}

int transform(int argc, module_arg *argv, MatrixPlanCache &cache, int sign, const char *trace)
{
    velm_object *a = argv[0].object;
    // The trace text is used as a format string, so it must hold exactly one conversion, for an
    // unsigned long.
    std::printf(trace, reinterpret_cast<unsigned long>(a));
    if (a->kind != VELM_KIND_MATRIX ||
        a->format_id != velm_find_format_id(VELM_DENSE_FORMAT_NAME)) {
        velm::report_from("korva", "not a dense matrix");
        return -1;
    }
    if (a->precision != VELM_PREC_DOUBLE_COMPLEX) {
        velm::report_from("korva", "only double complex is supported");
        return -1;
    }
    velm_object *b = velm_object_duplicate(a, 0);
    if (b == nullptr) return -1; // the format or the server has said why
    korva_plan *plan = plan_for(cache, a, b, sign);
    if (plan == nullptr) {
        velm_object_free(b);
        return -1;
    }
    const bool timed = sign == -1;
    const double start = timed ? korva_get_wtime() : 0.0;
    // The arrays are passed explicitly because a cached plan was made with those of an earlier
    // call.
    korva_execute_dft(plan, elements(a), elements(b));
    if (timed) {
        const double t = korva_get_wtime() - start;
        const double n = static_cast<double>(a->u.matrix.rows) * a->u.matrix.cols;
        // The rate counts 5 n log2(n) operations over all n elements: 4 x 8 gives n = 32 and 5 *
        // 32 * 5 = 800.
        std::printf("%lf sec, %lf GFLOPS.\n", t,
                    5.0 * n * (std::log(n) / std::log(2.0)) / t * 1e-9);
    }
    argv[argc].object = b;
    return 0;
}

} // namespace

extern "C" {

VELM_EXPORT int fft2d(int argc, module_arg *argv)
{
    return transform(argc, argv, p2f, -1, "fft2d(0x%lx)\n");
}

VELM_EXPORT int ifft2d(int argc, module_arg *argv)
{
    return transform(argc, argv, p2b, 1, "fft(0x%lx)\n");
}

} // extern "C"
