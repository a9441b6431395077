// Floating-point operations of the wrapped routines, for the BLAS thread
// count of each call (velm::fit_blas_threads). Complex arithmetic counts four
// real operations per element operation.
#pragma once

#include <algorithm>
#include <cstdint>

#include "blas_threads.h"

namespace callwork {

inline double real_ops(char precision)
{
    return precision == 'c' || precision == 'z' ? 4.0 : 1.0;
}

// LU of an m x n matrix.
inline double lu(double m, double n)
{
    const double k = std::min(m, n);
    return 2 * (m * n * k - (m + n) * k * k / 2 + k * k * k / 3);
}
inline double lu_solve(double n, double nrhs)
{
    return 2 * n * n * nrhs;
}
// A handful of triangular solves with the factors.
inline double condition(double n)
{
    return 10 * n * n;
}
inline double band_lu(double n, double kl, double ku)
{
    return 2 * n * kl * (kl + ku + 1);
}
inline double band_solve(double n, double kl, double ku, double nrhs)
{
    return 2 * n * (2 * kl + ku + 1) * nrhs;
}
inline double band_condition(double n, double kl, double ku)
{
    return 10 * n * (2 * kl + ku + 1);
}
// Both sets of singular vectors.
inline double svd(double m, double n)
{
    if (m < n) std::swap(m, n);
    return 4 * m * m * n + 8 * m * n * n + 9 * n * n * n;
}

inline void fit(char precision, double ops)
{
    velm::fit_blas_threads(real_ops(precision) * ops);
}

} // namespace callwork
