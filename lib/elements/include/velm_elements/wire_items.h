// How the elements of a precision travel: as 32- or 64-bit items, one per
// element or two (real and imaginary part) for the complex precisions.
#pragma once

#include "velm/object_header.h"

namespace velm_elements {

// Item size in bits and items per element; 0 bits for an unknown precision.
inline void wire_item_layout(int precision, int *bits, int *per_element)
{
    *per_element = precision == VELM_PREC_COMPLEX || precision == VELM_PREC_DOUBLE_COMPLEX ? 2 : 1;
    switch (precision) {
    case VELM_PREC_FLOAT:
    case VELM_PREC_INT:
    case VELM_PREC_COMPLEX: *bits = 32; break;
    case VELM_PREC_DOUBLE:
    case VELM_PREC_LONG:
    case VELM_PREC_DOUBLE_COMPLEX: *bits = 64; break;
    default: *bits = 0; break;
    }
}

} // namespace velm_elements
