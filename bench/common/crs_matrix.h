// A compressed-row matrix (0-based) as the benchmarks that call the modules
// in process build it, and its server object.
#pragma once

#include <vector>

#include "velm/velm.h"

namespace velmbench {

struct crs_matrix {
    int rows = 0, cols = 0;
    std::vector<int> row_ptr{0}, col_idx;
    std::vector<double> values;
};

// The 5-point Poisson matrix of an m x m grid (poisson.h).
crs_matrix poisson_matrix(int m);

// A new double matrix object of format_id whose storage is a crs_record
// holding a copy of A.
velm_object *crs_object(const crs_matrix &A, int format_id);

} // namespace velmbench
