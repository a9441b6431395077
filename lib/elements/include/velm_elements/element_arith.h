// Element arithmetic for every precision. Integer sums, differences,
// products and negations wrap around (two's complement) instead of
// overflowing; integer division and remainder refuse a zero divisor and
// give INT_MIN / -1 = INT_MIN, INT_MIN % -1 = 0 instead of trapping.
#pragma once

#include <cstring>

#include "velm_elements/element_types.h"

namespace velm_elements {

template <class T> T add(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return (T)((U)a + (U)b);
    } else {
        return a + b;
    }
}

template <class T> T subtract(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return (T)((U)a - (U)b);
    } else {
        return a - b;
    }
}

template <class T> T multiply(T a, T b)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return (T)((U)a * (U)b);
    } else {
        return a * b;
    }
}

template <class T> T negate(T a)
{
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        return (T)(U(0) - (U)a);
    } else {
        return -a;
    }
}

template <class T> T conjugate(T a)
{
    if constexpr (is_complex_v<T>)
        return std::conj(a);
    else
        return a;
}

// a / b into *out; false for an integer division by zero.
template <class T> bool divide(T a, T b, T *out)
{
    if constexpr (std::is_integral_v<T>) {
        if (b == 0) return false;
        *out = b == -1 ? negate(a) : (T)(a / b);
    } else {
        *out = a / b;
    }
    return true;
}

// a % b into *out (integers only); false for a zero divisor.
template <class T> bool remainder(T a, T b, T *out)
{
    if constexpr (std::is_integral_v<T>) {
        if (b == 0) return false;
        *out = b == -1 ? T(0) : (T)(a % b);
        return true;
    } else {
        (void)a, (void)b, (void)out;
        return false;
    }
}

// Reads and writes of an element of type T at an address of the object
// record or an element array, without aliasing assumptions.
template <class T> T load(const void *address)
{
    T value;
    memcpy(&value, address, sizeof value);
    return value;
}

template <class T> void store(void *address, T value)
{
    memcpy(address, &value, sizeof value);
}

} // namespace velm_elements
