// The 5-point Poisson matrix of an m x m grid in 0-based compressed rows:
// -u(i-1,j) - u(i,j-1) + 4u(i,j) - u(i,j+1) - u(i+1,j), rows in grid order,
// columns ascending within each row.
#pragma once

#include <vector>

namespace velmbench {

struct poisson_crs {
    std::vector<int> row_ptr; // m*m + 1 entries, starting at 0
    std::vector<int> col_idx;
    std::vector<double> values;
};

poisson_crs poisson_2d(int m);

} // namespace velmbench
