// Checks of received compressed-row indices, which shift them from the
// client's origin to 0-based in place. Every loop counts in 64 bits: a bound
// of 2^31-1 rows is a valid request.
#pragma once

#include <cstdint>

namespace rowsparse {

// Row pointers must start at 0, never decrease and end at nnz.
inline bool take_row_pointers(int32_t *row_ptr, int32_t rows, int32_t nnz, int origin)
{
    int64_t previous = 0;
    for (int64_t i = 0; i <= rows; ++i) {
        const int64_t p = (int64_t)row_ptr[i] - origin;
        if (p < previous || p > nnz || (i == 0 && p != 0)) return false;
        row_ptr[i] = (int32_t)p;
        previous = p;
    }
    return previous == nnz;
}

// Every column must lie within the matrix.
inline bool take_columns(int32_t *col_idx, int32_t nnz, int32_t cols, int origin)
{
    for (int64_t k = 0; k < nnz; ++k) {
        const int64_t c = (int64_t)col_idx[k] - origin;
        if (c < 0 || c >= cols) return false;
        col_idx[k] = (int32_t)c;
    }
    return true;
}

} // namespace rowsparse
