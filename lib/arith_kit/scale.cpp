// "*" between a scalar and a vector, dense matrix or cubic array, in either
// order: every element multiplied by the scalar; a new object in argv[2].
#include "arith_support.h"

namespace arith {

namespace {

bool scalable(const velm_object *a)
{
    return is_vector(a) || a->kind == VELM_KIND_CUBIC_ARRAY || is_dense(a);
}

} // namespace

int scale(const char *name, int argc, module_arg *argv, int scalar_slot)
{
    velm_object *left = argv[0].object, *right = argv[1].object;
    trace(name, left, right);
    velm_object *s = scalar_slot == 0 ? left : right;
    velm_object *a = scalar_slot == 0 ? right : left;
    if (argc != 2 || s->kind != VELM_KIND_SCALAR || !scalable(a)) return -1;
    if (s->precision != a->precision) {
        velm::report_from(module_name, "%s: precision mismatch", name);
        return -1;
    }
    velm_object *r = new_like(a);
    if (!r) return -1;
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T factor = load<T>(&s->u.scalar);
        const T *in = static_cast<const T *>(elements_of(a));
        T *out = static_cast<T *>(elements_of(r));
        for (int64_t k = 0, n = element_count_of(a); k < n; ++k)
            out[k] = scalar_slot == 0 ? multiply(factor, in[k]) : multiply(in[k], factor);
        return 0;
    });
    return deliver(r, rc, &argv[2]);
}

} // namespace arith
