/*
 * Turns a value's kind, format and sizes into an element count and then a byte count, giving
 * nullopt instead of a wrapped number. Callers chain element_count into byte_count.
 */
#include "value_layout.h"

#include <cstring>
#include <limits>

#include "velm/client.h"

namespace velm::client {
namespace {

// Multiplies left to right and checks each factor's sign, so a negative size is refused even after
// a zero.
std::optional<int64_t> product(std::initializer_list<int64_t> factors)
{
    int64_t result = 1;
    for (int64_t f : factors) {
        if (f < 0) return std::nullopt;
        if (__builtin_mul_overflow(result, f, &result)) return std::nullopt;
    }
    return result;
}

} // namespace

MatrixFormat matrix_format_of(const char *name)
{
    if (!name) return MatrixFormat::other;
    if (std::strcmp(name, VELM_FORMAT_DENSE) == 0) return MatrixFormat::dense;
    if (std::strcmp(name, VELM_FORMAT_CRS) == 0) return MatrixFormat::crs;
    if (std::strcmp(name, VELM_FORMAT_BAND) == 0) return MatrixFormat::band;
    return MatrixFormat::other;
}

std::optional<int64_t> element_count(const Shape &s)
{
    switch (s.kind) {
    case VELM_KIND_SCALAR: return 1;
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR: return product({s.vector_length});
    case VELM_KIND_MATRIX:
        // The crs count uses nnz alone, so negative dimensions have to be caught here.
        if (s.rows < 0 || s.cols < 0) return std::nullopt;
        switch (s.format) {
        case MatrixFormat::dense: return product({s.rows, s.cols});
        case MatrixFormat::crs: return product({s.nnz});
        case MatrixFormat::band:
            if (s.kl < 0 || s.ku < 0) return std::nullopt;
            // Each column stores kl + ku + 1 elements: kl 1, ku 1 and 5 columns give 15. The sum
            // is made in 64 bits because two large int32_t values would overflow.
            return product({int64_t{s.kl} + s.ku + 1, s.cols});
        case MatrixFormat::other: return 0;
        }
        return 0;
    case VELM_KIND_CUBIC_ARRAY: return product({s.kl, s.rows, s.cols});
    default: return 0;
    }
}

std::optional<std::size_t> byte_count(int64_t count, int element_size)
{
    int64_t bytes = 0;
    if (count < 0 || __builtin_mul_overflow(count, int64_t{element_size}, &bytes))
        return std::nullopt;
    // Matters where size_t is narrower than 64 bits; with 32 bits the limit is 2147483647 bytes.
    if (static_cast<uint64_t>(bytes) > std::numeric_limits<std::size_t>::max() / 2)
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

} // namespace velm::client
