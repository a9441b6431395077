// What a multi-precision solve may ask of the machine: the precision range
// the kit's users accept and the memory one number takes at a precision.
#pragma once

#include <gmp.h>

#include <cstdint>

// Past this a single number takes megabytes and a solve takes forever.
constexpr long kMpMaxPrecisionBits = 1L << 24;

// Bytes one GNU MP float takes at `bits` of precision, record and limbs
// together with the allocator's overhead. GNU MP aborts the process when an
// allocation fails, so callers settle their memory with this beforehand.
inline std::uint64_t mp_bytes_per_number(mp_bitcnt_t bits)
{
    const std::uint64_t limbs = bits / GMP_NUMB_BITS + 2;
    return sizeof(mpf_t) + limbs * sizeof(mp_limb_t) + 16;
}
