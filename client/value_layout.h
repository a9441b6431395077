// How many elements and bytes a value's arrays hold, computed in 64 bits
// from sizes that may come from the wire.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace velm::client {

enum class MatrixFormat { dense, crs, band, other };

MatrixFormat matrix_format_of(const char *name);

// The sizes that decide a value's element count.
struct Shape {
    int32_t kind = 0;
    MatrixFormat format = MatrixFormat::other;
    int32_t vector_length = 0, rows = 0, cols = 0, kl = 0, ku = 0, nnz = 0;
};

// Number of elements; nullopt when a size is negative or the count
// overflows. Kinds without elements (or unknown ones) count 0.
std::optional<int64_t> element_count(const Shape &shape);

// count * element size when it fits in memory's address range.
std::optional<std::size_t> byte_count(int64_t count, int element_size);

} // namespace velm::client
