// Vector kernels and matrix-vector products over plain arrays: contiguous
// loops that the compiler vectorises (reductions through omp simd).
#pragma once

#include <cstddef>

namespace lis {

// A compressed-row matrix as the kernels read it; columns within a row in
// any order, repeats allowed.
struct csr_view {
    int n = 0;
    const int *ptr = nullptr;
    const int *col = nullptr;
    const double *val = nullptr;
};

double dot(int n, const double *x, const double *y);
double nrm2(int n, const double *x);
void copy(int n, const double *x, double *y);
void fill(int n, double value, double *x);
void scale(int n, double a, double *x);                                   // x := a*x
void axpy(int n, double a, const double *x, double *y);                   // y := a*x + y
void xpay(int n, const double *x, double a, double *y);                   // y := x + a*y
void axpyz(int n, double a, const double *x, const double *y, double *z); // z := a*x + y
void multiply(int n, const double *d, const double *x, double *y);        // y := d .* x
// y := y - a*x and returns ||y||^2: the residual update of most solvers.
double subtract_norm2(int n, double a, const double *x, double *y);
// x := x + a*p, r := r - a*q, and returns ||r||^2: the update of CG-like
// solvers in one pass.
double update_norm2(int n, double a, const double *p, const double *q, double *x, double *r);

void csr_matvec(const csr_view &A, const double *x, double *y);           // y := A*x
void csr_matvec_transpose(const csr_view &A, const double *x, double *y); // y := A^T*x
void dense_matvec(int n, const double *a, const double *x, double *y);    // column-major
void dense_matvec_transpose(int n, const double *a, const double *x, double *y);

} // namespace lis
