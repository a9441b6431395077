// Element-level helpers over the object record: sizes, addresses and the
// construction of scalars and vectors from raw elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "velm/velm.h"

namespace velm {

inline size_t element_bytes(int precision)
{
    return size_t(velm_element_size(precision));
}

// An element array of count elements (count below 2^63 / 16), through the
// memory policy: null after its message when it cannot be held.
inline void *new_element_array(int64_t count, int precision, const char *what)
{
    return velm_malloc((count > 0 ? count : 0) * int64_t(element_bytes(precision)), what);
}

inline void *element_at(void *data, int precision, int64_t position)
{
    return static_cast<char *>(data) + size_t(position) * element_bytes(precision);
}

inline const void *element_at(const void *data, int precision, int64_t position)
{
    return static_cast<const char *>(data) + size_t(position) * element_bytes(precision);
}

inline bool is_complex_precision(int precision)
{
    return precision == VELM_PREC_COMPLEX || precision == VELM_PREC_DOUBLE_COMPLEX;
}

// A scalar of the precision holding a copy of one element; null on failure.
inline velm_object *new_scalar_from_element(int precision, const void *element)
{
    velm_object *scalar = velm_object_new_scalar(precision);
    if (scalar) memcpy(&scalar->u.scalar, element, element_bytes(precision));
    return scalar;
}

// A row or column vector (kind 8 or 4) of the precision and length.
inline velm_object *new_vector_of_kind(int kind, int precision, int32_t length)
{
    return kind == VELM_KIND_ROW_VECTOR ? velm_object_new_row_vector(precision, length)
                                        : velm_object_new_column_vector(precision, length);
}

} // namespace velm
