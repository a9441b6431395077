/*
 * Builds, releases and multiplies compressed-row matrices. Creation only sizes the arrays and
 * zeroes the values; ptr and index must be filled before either product walks the rows through
 * them. Both products take the same row-by-row path, one gathering into y[i], the other scattering
 * over y.
 */
#include "mp_crs.h"

#include "mp_scalar.h"

#include <cstddef>
#include <cstdlib>

namespace {

// malloc that never asks for zero bytes, so that an empty array is not
// mistaken for a failed allocation.
void *allocate_array(std::size_t count, std::size_t element_size)
{
    return std::malloc((count > 0 ? count : 1) * element_size);
}

bool fits_product(const mp_crs *A, const mp_vector *x, const mp_vector *y)
{
    return A->rows == A->cols && x->n == A->rows && y->n == A->rows;
}

} // namespace

mp_crs *mp_crs_new(int rows, int cols, int nnz)
{
    if (rows < 0 || cols < 0 || nnz < 0) return nullptr;
    auto *A = static_cast<mp_crs *>(std::malloc(sizeof(mp_crs)));
    if (A == nullptr) return nullptr;
    A->rows = rows;
    A->cols = cols;
    A->nnz = nnz;
    A->value = static_cast<mpf_t *>(allocate_array(static_cast<std::size_t>(nnz), sizeof(mpf_t)));
    // Widening before the + 1 keeps the largest int row count from overflowing.
    A->ptr = static_cast<int *>(allocate_array(static_cast<std::size_t>(rows) + 1, sizeof(int)));
    A->index = static_cast<int *>(allocate_array(static_cast<std::size_t>(nnz), sizeof(int)));
    if (A->value == nullptr || A->ptr == nullptr || A->index == nullptr) {
        std::free(A->value);
        std::free(A->ptr);
        std::free(A->index);
        std::free(A);
        return nullptr;
    }
    // The floats are initialised only once all three arrays exist, so the failure path above has
    // nothing to mpf_clear.
    for (int k = 0; k < nnz; ++k) mpf_init(A->value[k]);
    return A;
}

int mp_crs_free(mp_crs *A)
{
    if (A == nullptr) return 0;
    // nnz must still be the count given at creation, since it decides how many floats are cleared.
    for (int k = 0; k < A->nnz; ++k) mpf_clear(A->value[k]);
    std::free(A->value);
    std::free(A->ptr);
    std::free(A->index);
    std::free(A);
    return 0;
}

int mp_crs_matvec(mpf_srcptr alpha, const mp_crs *A, const mp_vector *x, mpf_srcptr beta,
                  mp_vector *y)
{
    if (!fits_product(A, x, y)) return -1;
    MpScalar t;
    for (int i = 0; i < A->rows; ++i) {
        mpf_mul(y->data[i], y->data[i], beta);
        for (int k = A->ptr[i]; k < A->ptr[i + 1]; ++k) {
            mpf_mul(t, A->value[k], alpha);
            mpf_mul(t, x->data[A->index[k]], t);
            mpf_add(y->data[i], y->data[i], t);
        }
    }
    return 0;
}

int mp_crs_tmatvec(mpf_srcptr alpha, const mp_crs *A, const mp_vector *x, mpf_srcptr beta,
                   mp_vector *y)
{
    if (!fits_product(A, x, y)) return -1;
    // Row i of A adds to y[index[k]], which can be any element, so all of y is scaled before the
    // first addition. An entry 5 in row 0, column 2 adds alpha * 5 * x[0] to y[2].
    for (int i = 0; i < y->n; ++i) mpf_mul(y->data[i], y->data[i], beta);
    MpScalar t;
    for (int i = 0; i < A->rows; ++i) {
        for (int k = A->ptr[i]; k < A->ptr[i + 1]; ++k) {
            mpf_mul(t, A->value[k], alpha);
            mpf_mul(t, x->data[i], t);
            mpf_add(y->data[A->index[k]], y->data[A->index[k]], t);
        }
    }
    return 0;
}
