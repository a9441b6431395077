// Element arithmetic of the module's operators: floats in their own
// precision, complex values as pairs ((a, b)(c, d) = (ac - bd, ad + bc)),
// int and long in two's complement, wrapping on overflow.
#pragma once

#include <complex>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "velm_elements/element_arith.h"
#include "velm_elements/element_types.h"

namespace rowsparse {

using velm_elements::is_complex_v;

template <class T> T plus(T a, T b)
{
    if constexpr (is_complex_v<T>)
        return T(a.real() + b.real(), a.imag() + b.imag());
    else
        return velm_elements::add(a, b);
}

template <class T> T minus(T a, T b)
{
    if constexpr (is_complex_v<T>)
        return T(a.real() - b.real(), a.imag() - b.imag());
    else
        return velm_elements::subtract(a, b);
}

template <class T> T times(T a, T b)
{
    if constexpr (is_complex_v<T>)
        return T(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
    else
        return velm_elements::multiply(a, b);
}

template <class T> T negated(T a)
{
    if constexpr (is_complex_v<T>)
        return T(-a.real(), -a.imag());
    else
        return velm_elements::negate(a);
}

template <class T> T conjugated(T a)
{
    if constexpr (is_complex_v<T>)
        return T(a.real(), -a.imag());
    else
        return a;
}

// The divisor test of the element-wise quotient: a NaN is not zero.
template <class T> bool is_zero_divisor(T b)
{
    if constexpr (is_complex_v<T>)
        return b.real() == 0 && b.imag() == 0;
    else
        return b == 0;
}

// The one integer quotient that does not fit its type.
template <class T> bool overflows_quotient(T a, T b)
{
    if constexpr (std::is_integral_v<T>)
        return a == std::numeric_limits<T>::min() && b == T(-1);
    else
        return false;
}

// a / b for a divisor that passed both tests above.
template <class T> T quotient(T a, T b)
{
    if constexpr (is_complex_v<T>) {
        const auto d = b.real() * b.real() + b.imag() * b.imag();
        return T((b.real() * a.real() + b.imag() * a.imag()) / d,
                 (b.real() * a.imag() - b.imag() * a.real()) / d);
    } else {
        return a / b;
    }
}

} // namespace rowsparse
