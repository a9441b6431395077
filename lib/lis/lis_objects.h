// The records behind the lis_matrix and lis_vector handles.
#pragma once

#include "lis.h"

struct lis_matrix_struct {
    int n = 0;
    int storage = 0;  // 0 until assembled, then LIS_MATRIX_CRS or LIS_MATRIX_DNS
    int attached = 0; // the kind of arrays laid over: 0, LIS_MATRIX_CRS or LIS_MATRIX_DNS
    int nnz = 0;
    int *row_ptr = nullptr; // borrowed compressed-row arrays
    int *col_idx = nullptr;
    double *values = nullptr;
    double *dense = nullptr; // borrowed column-major array
};

struct lis_vector_struct {
    int n = 0;
    double *values = nullptr; // owned, malloc'ed
};
