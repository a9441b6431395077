// Gauss-Seidel sweeps over a column-major dense matrix.
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "ovi_kit.h"

extern "C" int ovi_gs(const double *b, double *x, double *work, const double *rparam, int *iparam,
                      const ovi_matrix *A)
{
    const std::ptrdiff_t n = A->n;
    const double *a = A->values; // a(i, j) = a[i + n*j]
    const double tolerance = rparam[0];
    const int max_sweeps = iparam[0];
    const bool trace = iparam[2] != 0;
    double *w = work; // w[i]: b[i] minus the lower part of row i, from the last sweep

    ovi_copy(static_cast<int>(n), b, w);
    const double b_norm = std::sqrt(ovi_dot(static_cast<int>(n), b, b));
    for (int64_t k = 1; k <= max_sweeps; ++k) {
        double total = 0.0;
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            double lower = b[i]; // uses the x[j] already updated in this sweep
            for (std::ptrdiff_t j = 0; j < i; ++j) lower -= a[i + n * j] * x[j];
            double upper = 0.0; // uses the x[j] of the previous sweep
            for (std::ptrdiff_t j = i + 1; j < n; ++j) upper -= a[i + n * j] * x[j];
            const double diagonal = a[i + n * i];
            // Residual of row i for the iterate this sweep started from.
            const double r = w[i] + (upper - diagonal * x[i]);
            x[i] = (lower + upper) / diagonal;
            w[i] = lower;
            total += r * r;
        }
        const double residual = std::sqrt(total) / b_norm;
        if (trace) std::printf("iter: %5d  residual = %e\n", (int)k, residual);
        if (residual <= tolerance) {
            iparam[0] = k;
            return OVI_CONVERGED;
        }
    }
    return OVI_MAXITER;
}
