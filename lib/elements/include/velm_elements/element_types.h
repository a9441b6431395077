// Element types of the six precisions and a dispatcher that runs a generic
// callable with the element type of a precision code.
#pragma once

#include <complex>
#include <cstdint>
#include <type_traits>

#include "velm/object_header.h"

namespace velm_elements {

template <class T> struct element_tag {
    using type = T;
};

template <class T> inline constexpr bool is_complex_v = false;
template <class T> inline constexpr bool is_complex_v<std::complex<T>> = true;

// Calls fn(element_tag<T>{}) for the element type of the precision and
// returns its result; an unknown precision returns fallback.
template <class R, class F> R with_element_type(int precision, R fallback, F &&fn)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return fn(element_tag<float>{});
    case VELM_PREC_DOUBLE: return fn(element_tag<double>{});
    case VELM_PREC_COMPLEX: return fn(element_tag<std::complex<float>>{});
    case VELM_PREC_DOUBLE_COMPLEX: return fn(element_tag<std::complex<double>>{});
    case VELM_PREC_INT: return fn(element_tag<int32_t>{});
    case VELM_PREC_LONG: return fn(element_tag<int64_t>{});
    default: return fallback;
    }
}

} // namespace velm_elements
