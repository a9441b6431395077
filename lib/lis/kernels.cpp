/*
 * Computes vector updates, reductions and matrix-vector products by cutting an index range into
 * stretches and running a plain loop over each. A typical public function hands velm::for_ranges
 * or velm::blocked_sum a lambda that moves the operand pointers to the start b of a stretch and
 * passes the length e - b, so the inner loop counts from 0. Reductions return one partial sum per
 * stretch for blocked_sum to combine. The transposed sparse product scatters serially, and the
 * dense products go column by column through axpy and dot.
 */
#include "kernels.h"

#include <cmath>
#include <cstring>

#include "parallel_loops.h"

namespace lis {

namespace {

// The loops over one stretch of the operands: the whole of a small operand,
// one range or block of a large one.
double dot_loop(std::int64_t n, const double *__restrict x, const double *__restrict y)
{
    // The reduction clause lets several partial sums run side by side; strict left-to-right
    // addition would keep the loop from being vectorised. The last bits of the result can
    // therefore depend on the vector width.
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (std::int64_t i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

void fill_loop(std::int64_t n, double value, double *x)
{
    for (std::int64_t i = 0; i < n; ++i) x[i] = value;
}

void scale_loop(std::int64_t n, double a, double *x)
{
    for (std::int64_t i = 0; i < n; ++i) x[i] *= a;
}

void axpy_loop(std::int64_t n, double a, const double *__restrict x, double *__restrict y)
{
    for (std::int64_t i = 0; i < n; ++i) y[i] += a * x[i];
}

void xpay_loop(std::int64_t n, const double *__restrict x, double a, double *__restrict y)
{
    // The old y[i] is read before it is replaced: x = 1, a = 2, y = 3 stores 7.
    for (std::int64_t i = 0; i < n; ++i) y[i] = x[i] + a * y[i];
}

// z may be x or y.
void axpyz_loop(std::int64_t n, double a, const double *x, const double *y, double *z)
{
    for (std::int64_t i = 0; i < n; ++i) z[i] = a * x[i] + y[i];
}

// Without __restrict, y may be d or x itself, since element i depends on index i alone.
void multiply_loop(std::int64_t n, const double *d, const double *x, double *y)
{
    for (std::int64_t i = 0; i < n; ++i) y[i] = d[i] * x[i];
}

double subtract_norm2_loop(std::int64_t n, double a, const double *__restrict x,
                           double *__restrict y)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (std::int64_t i = 0; i < n; ++i) {
        // Keeping the new element in v stores and squares it in one pass: y = 5, a = 2, x = 1
        // stores 3 and adds 9 to s.
        const double v = y[i] - a * x[i];
        y[i] = v;
        s += v * v;
    }
    return s;
}

double update_norm2_loop(std::int64_t n, double a, const double *__restrict p,
                         const double *__restrict q, double *__restrict x, double *__restrict r)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (std::int64_t i = 0; i < n; ++i) {
        x[i] += a * p[i];
        const double v = r[i] - a * q[i];
        r[i] = v;
        s += v * v;
    }
    return s;
}

// Rows first .. last-1 of y := A*x.
void csr_rows(const int *__restrict ptr, const int *__restrict col, const double *__restrict val,
              const double *__restrict x, double *__restrict y, std::int64_t first,
              std::int64_t last)
{
    for (std::int64_t i = first; i < last; ++i) {
        double s = 0.0;
        // Repeated columns add up and an empty row gives 0: values 2 and 3, both in column 1, with
        // x[1] = 4 give 20.
        for (int k = ptr[i]; k < ptr[i + 1]; ++k) s += val[k] * x[col[k]];
        y[i] = s;
    }
}

} // namespace

double dot(int n, const double *x, const double *y)
{
    return velm::blocked_sum(
        n, [=](std::int64_t b, std::int64_t e) { return dot_loop(e - b, x + b, y + b); });
}

double nrm2(int n, const double *x)
{
    return std::sqrt(dot(n, x, x));
}

void copy(int n, const double *x, double *y)
{
    if (x != y) velm::copy_doubles(n, x, y);
}

void fill(int n, double value, double *x)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) { fill_loop(e - b, value, x + b); });
}

void scale(int n, double a, double *x)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) { scale_loop(e - b, a, x + b); });
}

void axpy(int n, double a, const double *x, double *y)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) { axpy_loop(e - b, a, x + b, y + b); });
}

void xpay(int n, const double *x, double a, double *y)
{
    velm::for_ranges(n, [=](std::int64_t b, std::int64_t e) { xpay_loop(e - b, x + b, a, y + b); });
}

void axpyz(int n, double a, const double *x, const double *y, double *z)
{
    velm::for_ranges(
        n, [=](std::int64_t b, std::int64_t e) { axpyz_loop(e - b, a, x + b, y + b, z + b); });
}

void multiply(int n, const double *d, const double *x, double *y)
{
    velm::for_ranges(
        n, [=](std::int64_t b, std::int64_t e) { multiply_loop(e - b, d + b, x + b, y + b); });
}

double subtract_norm2(int n, double a, const double *x, double *y)
{
    return velm::blocked_sum(n, [=](std::int64_t b, std::int64_t e) {
        return subtract_norm2_loop(e - b, a, x + b, y + b);
    });
}

double update_norm2(int n, double a, const double *p, const double *q, double *x, double *r)
{
    return velm::blocked_sum(n, [=](std::int64_t b, std::int64_t e) {
        return update_norm2_loop(e - b, a, p + b, q + b, x + b, r + b);
    });
}

void csr_matvec(const csr_view &A, const double *x, double *y)
{
    // Split by rows, so an element of y is written by one range only; y must not overlap x, which
    // other rows still read.
    velm::for_ranges(A.n, [&](std::int64_t first, std::int64_t last) {
        csr_rows(A.ptr, A.col, A.val, x, y, first, last);
    });
}

void csr_matvec_transpose(const csr_view &A, const double *__restrict x, double *__restrict y)
{
    fill(A.n, 0.0, y);
    // Two rows may add to the same y[col], so the rows are not split into ranges; y has to be zero
    // before the first one.
    for (int i = 0; i < A.n; ++i) {
        const double xi = x[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) y[A.col[k]] += A.val[k] * xi;
    }
}

void dense_matvec(int n, const double *__restrict a, const double *__restrict x,
                  double *__restrict y)
{
    fill(n, 0.0, y);
    // The cast widens j * n before it is multiplied: for n = 50000 the last column starts at
    // 2499950000, beyond a 32-bit int.
    for (int j = 0; j < n; ++j) axpy(n, x[j], a + static_cast<std::ptrdiff_t>(j) * n, y);
}

void dense_matvec_transpose(int n, const double *a, const double *__restrict x,
                            double *__restrict y)
{
    // Column j of a is row j of the transpose and lies contiguous, so a dot product per element
    // suffices.
    for (int j = 0; j < n; ++j) y[j] = dot(n, a + static_cast<std::ptrdiff_t>(j) * n, x);
}

} // namespace lis
