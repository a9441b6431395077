#include "lis_borrowed.h"

#include "velm/crs_record.h"
#include "velm/diag.h"

namespace linsolve {

bool in_format(int type, const velm_object *A)
{
    if (A->kind != VELM_KIND_MATRIX || !A->u.matrix.storage) return false;
    const char *name = type == crs_type ? VELM_CRS_FORMAT_NAME : VELM_DENSE_FORMAT_NAME;
    return A->format_id == velm_find_format_id(name);
}

borrowed_matrix::borrowed_matrix(int type, velm_object *A)
{
    const int32_t n = A->u.matrix.rows;
    if (lis_matrix_create(n, 0, 0, &M_) != LIS_SUCCESS) {
        M_ = nullptr;
        velm::report_from("linsolve", "out of memory");
        return;
    }
    int rc;
    if (type == crs_type) {
        auto *crs = static_cast<crs_record *>(A->u.matrix.storage);
        entries_ = crs->nnz;
        rc = lis_matrix_set_crs(crs->nnz, crs->row_ptr, crs->col_idx,
                                static_cast<double *>(crs->values), M_);
    } else {
        entries_ = (int64_t)n * n;
        rc = lis_matrix_set_dense(
            static_cast<double *>(static_cast<dense_storage *>(A->u.matrix.storage)->values), M_);
    }
    // The library checks the arrays against the format: a record that fails
    // breaks the format's own rules.
    if (rc != LIS_SUCCESS || lis_matrix_assemble(&M_, type) != LIS_SUCCESS)
        velm::trap(unit, __LINE__);
    else
        assembled_ = true;
}

borrowed_matrix::~borrowed_matrix()
{
    if (!M_) return;
    lis_matrix_unset(M_); // the arrays stay the server's
    lis_matrix_destroy(M_);
}

work_vector::work_vector(int32_t n)
{
    // A refusal of the memory policy has been reported by the server.
    if (lis_vector_create(n, 0, 0, &v_) != LIS_SUCCESS) v_ = nullptr;
}

} // namespace linsolve
