/*
 * Builds the matrix row by row, appending each grid point's neighbours in ascending column order
 * and leaving out those beyond the edge.
 */
#include "poisson.h"

#include <cstddef>

namespace velmbench {

poisson_crs poisson_2d(int m)
{
    poisson_crs A;
    const std::size_t n = static_cast<std::size_t>(m) * static_cast<std::size_t>(m);
    A.row_ptr.reserve(n + 1);
    A.col_idx.reserve(5 * n);
    A.values.reserve(5 * n);
    A.row_ptr.push_back(0);
    auto add = [&](int column, double value) {
        A.col_idx.push_back(column);
        A.values.push_back(value);
    };
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j) {
            const int row = i * m + j;
            if (i > 0) add(row - m, -1.0);
            if (j > 0) add(row - 1, -1.0);
            add(row, 4.0);
            if (j < m - 1) add(row + 1, -1.0);
            if (i < m - 1) add(row + m, -1.0);
            // The running entry count closes the row: for m = 3, row 0 holds columns 0, 1 and 3,
            // so 3 follows the leading 0.
            A.row_ptr.push_back(static_cast<int>(A.values.size()));
        }
    return A;
}

} // namespace velmbench
