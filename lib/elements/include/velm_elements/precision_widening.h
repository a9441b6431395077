// The widenings of the precision join: int < long < double < double complex,
// int < float < double, float < complex < double complex; and the conversion
// of an element array along one of them.
#pragma once

#include <cstdint>
#include <type_traits>

#include "velm_elements/element_types.h"

namespace velm_elements {

inline bool is_widening(int from, int to)
{
    switch (from) {
    case VELM_PREC_INT:
        return to == VELM_PREC_FLOAT || to == VELM_PREC_DOUBLE || to == VELM_PREC_COMPLEX ||
               to == VELM_PREC_DOUBLE_COMPLEX || to == VELM_PREC_LONG;
    case VELM_PREC_LONG: return to == VELM_PREC_DOUBLE || to == VELM_PREC_DOUBLE_COMPLEX;
    case VELM_PREC_FLOAT:
        return to == VELM_PREC_DOUBLE || to == VELM_PREC_COMPLEX || to == VELM_PREC_DOUBLE_COMPLEX;
    case VELM_PREC_DOUBLE:
    case VELM_PREC_COMPLEX: return to == VELM_PREC_DOUBLE_COMPLEX;
    default: return false;
    }
}

// count elements of precision from at source, converted into precision to at
// target; callers check is_widening first (nothing is written for a pair
// that would drop an imaginary part).
inline void widen_elements(int from, int to, const void *source, void *target, int64_t count)
{
    with_element_type(from, 0, [&](auto from_tag) {
        using From = typename decltype(from_tag)::type;
        return with_element_type(to, 0, [&](auto to_tag) {
            using To = typename decltype(to_tag)::type;
            if constexpr (std::is_constructible_v<To, From>) {
                const From *in = static_cast<const From *>(source);
                To *out = static_cast<To *>(target);
                for (int64_t k = 0; k < count; ++k) out[k] = To(in[k]);
            }
            return 0;
        });
    });
}

} // namespace velm_elements
