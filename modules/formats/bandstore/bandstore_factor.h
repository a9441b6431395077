// The band LU factorisation shared by the solve and rcond: a copy of the
// band in the layout ?gbtrf works in, and the calls by precision.
#pragma once

#include <cstdlib>

#include "bandstore_internal.h"

namespace bandstore {

// Column j of the band (all kl + ku + 1 slots) sits in rows kl .. 2kl + ku
// of column j of the copy; the first kl rows take the fill-in.
struct factor_copy {
    void *values = nullptr;
    int32_t ldab = 0;
    factor_copy() = default;
    factor_copy(const factor_copy &) = delete;
    factor_copy &operator=(const factor_copy &) = delete;
    ~factor_copy() { free(values); }
    void release()
    {
        free(values);
        values = nullptr;
    }
};

// Fills copy from the band matrix A; false after a message when the layout
// is too large or memory is refused.
bool make_factor_copy(const velm_object *A, factor_copy &copy);

// The letter of the LAPACK routines of a floating precision (s, d, c, z);
// 0 for any other.
char routine_letter(int precision);

// ?gbtrf, ?gbtrs and ?gbcon ('1' norm, trans 'N') for A's precision; each
// returns LAPACK's info.
int32_t factor(int precision, int32_t m, int32_t n, const band_storage *band, factor_copy &copy,
               int32_t *pivots);
int32_t solve_factored(int precision, int32_t n, const band_storage *band, int32_t nrhs,
                       const factor_copy &copy, const int32_t *pivots, void *b, int32_t ldb);
// rcond receives the estimate widened to double.
int32_t condition(int precision, int32_t n, const band_storage *band, const factor_copy &copy,
                  const int32_t *pivots, double anorm, double *rcond);

} // namespace bandstore
