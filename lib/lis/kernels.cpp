#include "kernels.h"

#include <cmath>
#include <cstring>

namespace lis {

double dot(int n, const double *__restrict x, const double *__restrict y)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
}

double nrm2(int n, const double *x)
{
    return std::sqrt(dot(n, x, x));
}

void copy(int n, const double *x, double *y)
{
    if (n > 0 && x != y) std::memcpy(y, x, sizeof(double) * static_cast<std::size_t>(n));
}

void fill(int n, double value, double *x)
{
    for (int i = 0; i < n; ++i) x[i] = value;
}

void scale(int n, double a, double *x)
{
    for (int i = 0; i < n; ++i) x[i] *= a;
}

void axpy(int n, double a, const double *__restrict x, double *__restrict y)
{
    for (int i = 0; i < n; ++i) y[i] += a * x[i];
}

void xpay(int n, const double *__restrict x, double a, double *__restrict y)
{
    for (int i = 0; i < n; ++i) y[i] = x[i] + a * y[i];
}

// z may be x or y.
void axpyz(int n, double a, const double *x, const double *y, double *z)
{
    for (int i = 0; i < n; ++i) z[i] = a * x[i] + y[i];
}

void multiply(int n, const double *d, const double *x, double *y)
{
    for (int i = 0; i < n; ++i) y[i] = d[i] * x[i];
}

double subtract_norm2(int n, double a, const double *__restrict x, double *__restrict y)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (int i = 0; i < n; ++i) {
        const double v = y[i] - a * x[i];
        y[i] = v;
        s += v * v;
    }
    return s;
}

double update_norm2(int n, double a, const double *__restrict p, const double *__restrict q,
                    double *__restrict x, double *__restrict r)
{
    double s = 0.0;
#pragma omp simd reduction(+ : s)
    for (int i = 0; i < n; ++i) {
        x[i] += a * p[i];
        const double v = r[i] - a * q[i];
        r[i] = v;
        s += v * v;
    }
    return s;
}

void csr_matvec(const csr_view &A, const double *__restrict x, double *__restrict y)
{
    const int *__restrict ptr = A.ptr;
    const int *__restrict col = A.col;
    const double *__restrict val = A.val;
    for (int i = 0; i < A.n; ++i) {
        double s = 0.0;
        for (int k = ptr[i]; k < ptr[i + 1]; ++k) s += val[k] * x[col[k]];
        y[i] = s;
    }
}

void csr_matvec_transpose(const csr_view &A, const double *__restrict x, double *__restrict y)
{
    fill(A.n, 0.0, y);
    for (int i = 0; i < A.n; ++i) {
        const double xi = x[i];
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) y[A.col[k]] += A.val[k] * xi;
    }
}

void dense_matvec(int n, const double *__restrict a, const double *__restrict x,
                  double *__restrict y)
{
    fill(n, 0.0, y);
    for (int j = 0; j < n; ++j) axpy(n, x[j], a + static_cast<std::ptrdiff_t>(j) * n, y);
}

void dense_matvec_transpose(int n, const double *a, const double *__restrict x,
                            double *__restrict y)
{
    for (int j = 0; j < n; ++j) y[j] = dot(n, a + static_cast<std::ptrdiff_t>(j) * n, x);
}

} // namespace lis
