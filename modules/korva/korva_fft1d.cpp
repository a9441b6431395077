// fft and ifft of double-complex vectors, each direction with the last plan
// it made.
#include <cstdio>

#include "korva.h"
#include "korva_module.h"
#include "velm/diag.h"

namespace {

struct VectorPlanCache {
    korva_plan *plan = nullptr;
    int32_t n = 0;
};

VectorPlanCache p1f; // forward
VectorPlanCache p1b; // backward

korva_complex *elements(velm_object *vector)
{
    return static_cast<korva_complex *>(vector->u.vector.data);
}

// Reuses the cached plan for this length or plans anew; null when the
// length cannot be planned (the cache is empty then).
korva_plan *plan_for(VectorPlanCache &cache, velm_object *in, velm_object *out, int sign)
{
    const int32_t n = in->u.vector.length;
    if (cache.plan != nullptr && cache.n == n) return cache.plan;
    if (cache.plan != nullptr) {
        korva_destroy_plan(cache.plan);
        cache.plan = nullptr;
    }
    // Its twiddle table, work and scratch arrays: three of n complex values.
    if (!velm_memory_admit(int64_t(n) * 3 * int64_t(sizeof(korva_complex)), "fft plan"))
        return nullptr;
    korva_plan *plan = korva_plan_dft_1d(n, elements(in), elements(out), sign, kKorvaModuleFlags);
    if (plan == nullptr) return nullptr;
    cache.plan = plan;
    cache.n = n;
    return plan;
}

int transform(int argc, module_arg *argv, VectorPlanCache &cache, int sign)
{
    velm_object *x = argv[0].object;
    std::printf("fft1d(0x%lx)\n", reinterpret_cast<unsigned long>(x));
    if (x->kind != VELM_KIND_COLUMN_VECTOR && x->kind != VELM_KIND_ROW_VECTOR) {
        velm::report_from("korva", "not a vector");
        return -1;
    }
    if (x->precision != VELM_PREC_DOUBLE_COMPLEX) {
        velm::report_from("korva", "only double complex is supported");
        return -1;
    }
    velm_object *y = velm_object_duplicate(x, 0);
    if (y == nullptr) return -1; // the server has said why
    korva_plan *plan = plan_for(cache, x, y, sign);
    if (plan == nullptr) {
        velm_object_free(y);
        return -1;
    }
    korva_execute_dft(plan, elements(x), elements(y));
    argv[argc].object = y;
    return 0;
}

} // namespace

extern "C" {

VELM_EXPORT int fft1d(int argc, module_arg *argv)
{
    return transform(argc, argv, p1f, -1);
}

VELM_EXPORT int ifft1d(int argc, module_arg *argv)
{
    return transform(argc, argv, p1b, 1);
}

} // extern "C"
