// Compressed-row matrices of GNU MP floats and their products with vectors.
#pragma once

#include "mp_vector.h"

struct mp_crs {
    int rows;
    int cols;
    int nnz;      // number of stored entries
    mpf_t *value; // nnz entries, created as zeros
    int *ptr;     // rows+1 row starts, 0-based, ptr[rows] = nnz; the caller fills it
    int *index;   // nnz 0-based column numbers; the caller fills them
};

// A new matrix with zero values and unfilled ptr and index, or null (nothing
// left allocated) when a size is negative or memory runs out.
mp_crs *mp_crs_new(int rows, int cols, int nnz);
// Releases A and its arrays (null is allowed); 0.
int mp_crs_free(mp_crs *A);

// y = alpha A x + beta y and y = alpha A^T x + beta y. Both return -1 unless
// A is square and x and y have its order; x and y must be distinct vectors.
int mp_crs_matvec(mpf_srcptr alpha, const mp_crs *A, const mp_vector *x, mpf_srcptr beta,
                  mp_vector *y);
int mp_crs_tmatvec(mpf_srcptr alpha, const mp_crs *A, const mp_vector *x, mpf_srcptr beta,
                   mp_vector *y);
