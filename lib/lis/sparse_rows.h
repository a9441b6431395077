// Compressed-row arrays that the preconditioners own: transposes of the
// system matrix and factors that grow row by row, each growth admitted
// first.
#pragma once

#include <cstdint>
#include <vector>

#include "kernels.h"

namespace lis {

struct owned_rows {
    int n = 0;
    std::vector<int> ptr{0};
    std::vector<int> col;
    std::vector<double> val;
    csr_view view() const { return {n, ptr.data(), col.data(), val.data()}; }
    void end_row() { ptr.push_back(static_cast<int>(col.size())); }
};

// A^T by rows (A by columns); repeats are kept, rows in ascending column
// order.
owned_rows transpose(const csr_view &A, const char *what);

// Room for one more entry in rows: when full, its capacity doubles
// (at least to minimum) after the admission check.
void reserve_entry(owned_rows &rows, int64_t minimum, const char *what);

} // namespace lis
