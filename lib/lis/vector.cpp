// lis_vector: n doubles owned by the handle.
#include <cstdlib>
#include <new>

#include "kernels.h"
#include "lis.h"
#include "lis_objects.h"
#include "memory_check.h"

namespace {

bool same_size(lis_vector x, lis_vector y)
{
    // Null handles fail here too, so callers may dereference both after a true result.
    return x && y && x->n == y->n;
}

} // namespace

extern "C" int lis_vector_create(int n, int local_n, int comm, lis_vector *v)
{
    // local_n and comm are accepted only as 0. This return leaves *v untouched, while the later
    // failures leave it null.
    if (!v || n < 0 || local_n != 0 || comm != 0) return LIS_ILL_OPTION;
    *v = nullptr;
    if (!lis::admitted(int64_t{n} * static_cast<int64_t>(sizeof(double)), "lis vector"))
        return LIS_OUT_OF_MEMORY;
    auto *vector = new (std::nothrow) lis_vector_struct;
    if (!vector) return LIS_OUT_OF_MEMORY;
    // calloc may return null for zero elements, which would look like a failed allocation, so an
    // empty vector gets one element. All values start at zero.
    vector->values =
        static_cast<double *>(std::calloc(n > 0 ? static_cast<std::size_t>(n) : 1, sizeof(double)));
    if (!vector->values) {
        delete vector;
        return LIS_OUT_OF_MEMORY;
    }
    vector->n = n;
    *v = vector;
    return LIS_SUCCESS;
}

extern "C" int lis_vector_destroy(lis_vector v)
{
    // A null handle is accepted and still counts as success.
    if (v) {
        std::free(v->values);
        delete v;
    }
    return LIS_SUCCESS;
}

extern "C" int lis_vector_get_size(lis_vector v, int *n)
{
    if (!v || !n) return LIS_ILL_OPTION;
    *n = v->n;
    return LIS_SUCCESS;
}

extern "C" double *lis_vector_values(lis_vector v)
{
    // The array stays owned by the handle, so the pointer is invalid after lis_vector_destroy.
    return v ? v->values : nullptr;
}

extern "C" int lis_vector_set(int i, double value, lis_vector v)
{
    // Indices are 0-based: a vector with n = 3 accepts 0 to 2.
    if (!v || i < 0 || i >= v->n) return LIS_ILL_OPTION;
    v->values[i] = value;
    return LIS_SUCCESS;
}

extern "C" int lis_vector_set_all(double value, lis_vector v)
{
    if (!v) return LIS_ILL_OPTION;
    lis::fill(v->n, value, v->values);
    return LIS_SUCCESS;
}

extern "C" int lis_vector_axpy(double a, lis_vector x, lis_vector y)
{
    if (!same_size(x, y)) return LIS_ILL_OPTION;
    // With the same vector on both sides, a x + y is (1 + a) y, so a = 2 triples it. Scaling
    // avoids passing one array as both input and output.
    if (x == y)
        lis::scale(y->n, 1.0 + a, y->values);
    else
        lis::axpy(x->n, a, x->values, y->values);
    return LIS_SUCCESS;
}

extern "C" int lis_vector_xpay(lis_vector x, double a, lis_vector y)
{
    if (!same_size(x, y)) return LIS_ILL_OPTION;
    // x + a y also reduces to (1 + a) y when both handles are the same.
    if (x == y)
        lis::scale(y->n, 1.0 + a, y->values);
    else
        lis::xpay(x->n, x->values, a, y->values);
    return LIS_SUCCESS;
}

extern "C" int lis_vector_dot(lis_vector x, lis_vector y, double *value)
{
    if (!same_size(x, y) || !value) return LIS_ILL_OPTION;
    *value = lis::dot(x->n, x->values, y->values);
    return LIS_SUCCESS;
}

extern "C" int lis_vector_nrm2(lis_vector x, double *value)
{
    if (!x || !value) return LIS_ILL_OPTION;
    *value = lis::nrm2(x->n, x->values);
    return LIS_SUCCESS;
}
