// lis_matrix: an n-by-n matrix laid over borrowed compressed-row or dense
// arrays, and its product with a vector.
#include <cstdlib>
#include <new>

#include "kernels.h"
#include "lis.h"
#include "lis_objects.h"

namespace {

// Row starts from 0 to nnz, never decreasing, and every column index
// inside the matrix: the products and solvers index with them unchecked.
bool valid_crs(const lis_matrix_struct &A)
{
    // With nnz 0 the column and value arrays may be null, but row_ptr is still needed for its n +
    // 1 entries.
    if (A.nnz < 0 || !A.row_ptr || (A.nnz > 0 && (!A.col_idx || !A.values))) return false;
    if (A.row_ptr[0] != 0 || A.row_ptr[A.n] != A.nnz) return false;
    // Together with the fixed ends this keeps each row start within 0 .. nnz: for nnz = 3, the
    // starts 0, 2, 1, 3 fail at the step from 2 to 1.
    for (int i = 0; i < A.n; ++i)
        if (A.row_ptr[i + 1] < A.row_ptr[i]) return false;
    for (int k = 0; k < A.nnz; ++k)
        if (A.col_idx[k] < 0 || A.col_idx[k] >= A.n) return false;
    return true;
}

// Forgets the arrays without freeing them and keeps n, so the matrix can be laid over new arrays
// of the same size.
void detach(lis_matrix_struct &A)
{
    A.row_ptr = nullptr;
    A.col_idx = nullptr;
    A.values = nullptr;
    A.dense = nullptr;
    A.nnz = 0;
    A.attached = 0;
    A.storage = 0;
}

} // namespace

extern "C" int lis_matrix_create(int n, int local_n, int comm, lis_matrix *A)
{
    if (!A || n < 0 || local_n != 0 || comm != 0) return LIS_ILL_OPTION;
    *A = new (std::nothrow) lis_matrix_struct;
    if (!*A) return LIS_OUT_OF_MEMORY;
    (*A)->n = n;
    return LIS_SUCCESS;
}

extern "C" int lis_matrix_set_crs(int nnz, int *row_ptr, int *col_idx, double *values, lis_matrix A)
{
    // A second set call is refused until lis_matrix_unset, so arrays already attached are not
    // lost. The new arrays are only checked in lis_matrix_assemble.
    if (!A || A->attached) return LIS_ILL_OPTION;
    A->nnz = nnz;
    A->row_ptr = row_ptr;
    A->col_idx = col_idx;
    A->values = values;
    A->attached = LIS_MATRIX_CRS;
    return LIS_SUCCESS;
}

extern "C" int lis_matrix_set_dense(double *values, lis_matrix A)
{
    if (!A || A->attached) return LIS_ILL_OPTION;
    A->dense = values;
    A->attached = LIS_MATRIX_DNS;
    return LIS_SUCCESS;
}

extern "C" int lis_matrix_assemble(lis_matrix *A, int storage)
{
    if (!A || !*A) return LIS_ILL_OPTION;
    lis_matrix_struct &M = **A;
    if (storage != M.attached) return LIS_ILL_OPTION;
    if (storage == LIS_MATRIX_CRS && !valid_crs(M)) return LIS_ILL_OPTION;
    // A null dense array is accepted only for a matrix of size 0.
    if (storage == LIS_MATRIX_DNS && M.n > 0 && !M.dense) return LIS_ILL_OPTION;
    // Set only after the checks have passed; lis_matvec refuses a matrix whose storage is still 0.
    M.storage = storage;
    return LIS_SUCCESS;
}

extern "C" int lis_matrix_unset(lis_matrix A)
{
    if (!A) return LIS_ILL_OPTION;
    detach(*A);
    return LIS_SUCCESS;
}

extern "C" int lis_matrix_destroy(lis_matrix A)
{
    if (A) {
        // The arrays must come from malloc or its relatives, because free releases them here;
        // after a detach the pointers are null and free does nothing.
        std::free(A->row_ptr);
        std::free(A->col_idx);
        std::free(A->values);
        std::free(A->dense);
        delete A;
    }
    return LIS_SUCCESS;
}

extern "C" int lis_matrix_get_size(lis_matrix A, int *n)
{
    if (!A || !n) return LIS_ILL_OPTION;
    *n = A->n;
    return LIS_SUCCESS;
}

extern "C" int lis_matvec(lis_matrix A, lis_vector x, lis_vector y)
{
    // x and y must be different vectors: the kernels write y while still reading x, and declare
    // the two as not overlapping.
    if (!A || !A->storage || !x || !y || x == y || x->n != A->n || y->n != A->n)
        return LIS_ILL_OPTION;
    if (A->storage == LIS_MATRIX_CRS)
        lis::csr_matvec({A->n, A->row_ptr, A->col_idx, A->values}, x->values, y->values);
    else
        lis::dense_matvec(A->n, A->dense, x->values, y->values);
    return LIS_SUCCESS;
}
