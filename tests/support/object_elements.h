// In-process test helpers: the elements of a scalar, vector, dense matrix or
// cubic array record, read and written as double complex values.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <vector>

#include "velm/velm.h"
#include "velm_elements/element_types.h"

namespace velmtest {

inline void *elements(velm_object *o)
{
    switch (o->kind) {
    case VELM_KIND_SCALAR: return &o->u.scalar;
    case VELM_KIND_MATRIX: return static_cast<dense_storage *>(o->u.matrix.storage)->values;
    case VELM_KIND_CUBIC_ARRAY: return o->u.cubic.data;
    default: return o->u.vector.data;
    }
}

inline int64_t element_count(const velm_object *o)
{
    switch (o->kind) {
    case VELM_KIND_SCALAR: return 1;
    case VELM_KIND_MATRIX: return (int64_t)o->u.matrix.rows * o->u.matrix.cols;
    case VELM_KIND_CUBIC_ARRAY: return (int64_t)o->u.cubic.d0 * o->u.cubic.d1 * o->u.cubic.d2;
    default: return o->u.vector.length;
    }
}

inline std::vector<std::complex<double>> values(velm_object *o)
{
    std::vector<std::complex<double>> v;
    velm_elements::with_element_type(o->precision, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T *in = static_cast<const T *>(elements(o));
        for (int64_t k = 0; k < element_count(o); ++k) v.push_back(std::complex<double>(in[k]));
        return 0;
    });
    return v;
}

// Complex values lose their imaginary part in the real precisions.
inline void fill(velm_object *o, const std::vector<std::complex<double>> &v)
{
    ASSERT_EQ(element_count(o), (int64_t)v.size());
    velm_elements::with_element_type(o->precision, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T *out = static_cast<T *>(elements(o));
        for (size_t k = 0; k < v.size(); ++k) {
            if constexpr (velm_elements::is_complex_v<T>)
                out[k] = T(v[k]);
            else
                out[k] = (T)v[k].real();
        }
        return 0;
    });
}

} // namespace velmtest
