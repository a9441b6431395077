#include "crs_matrix.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "poisson.h"
#include "velm/crs_record.h"

namespace velmbench {

crs_matrix poisson_matrix(int m)
{
    poisson_crs P = poisson_2d(m);
    return {m * m, m * m, std::move(P.row_ptr), std::move(P.col_idx), std::move(P.values)};
}

velm_object *crs_object(const crs_matrix &A, int format_id)
{
    velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, format_id, A.rows, A.cols);
    // Built here the way other modules build records (the allocator lives in
    // the module, which a benchmark reaches only through the registry).
    const size_t room = std::max<size_t>(A.values.size(), 1);
    crs_record *r = static_cast<crs_record *>(std::malloc(sizeof(crs_record)));
    r->nnz = (int32_t)A.values.size();
    r->row_ptr = static_cast<int32_t *>(std::malloc(A.row_ptr.size() * sizeof(int32_t)));
    r->col_idx = static_cast<int32_t *>(std::malloc(room * sizeof(int32_t)));
    r->values = std::malloc(room * sizeof(double));
    std::copy(A.row_ptr.begin(), A.row_ptr.end(), r->row_ptr);
    std::copy(A.col_idx.begin(), A.col_idx.end(), r->col_idx);
    std::copy(A.values.begin(), A.values.end(), static_cast<double *>(r->values));
    m->u.matrix.storage = r;
    return m;
}

} // namespace velmbench
