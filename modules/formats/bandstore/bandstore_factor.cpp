/*
 * Copies a band matrix into LAPACK's wider band layout, factors the copy, and uses the factors to
 * solve systems or estimate the reciprocal condition number. The order is make_factor_copy, then
 * factor, then solve_factored or condition, with the same copy and pivots passed along. The band
 * record's elements are read only while copying; later calls take just kl and ku from it, so the
 * matrix itself survives the factorisation. Each call picks the LAPACK routine by precision, which
 * must be the one the copy was made with.
 */
#include "bandstore_factor.h"

#include <cstring>
#include <memory>

#include "velm/lapack_dumb.h"

namespace bandstore {

namespace {

// The work arrays come from velm_malloc and are given back with free, which the default deleter of
// unique_ptr would not do.
struct freer {
    void operator()(void *p) const { free(p); }
};
using owned = std::unique_ptr<void, freer>;

} // namespace

// Expects an empty copy: values is overwritten without freeing an earlier array. Once allocated,
// the array belongs to copy, whose destructor frees it.
bool make_factor_copy(const velm_object *A, factor_copy &copy)
{
    const band_storage *band = record_of(A);
    const int64_t ld = leading_dimension(band);
    // Row interchanges during factorisation can add kl superdiagonals, hence the extra rows. With
    // kl = 1 and ku = 2, the band has 4 slots per column and the copy 5.
    const int64_t ldab = ld + band->kl;
    // The limits are checked again because the copy is taller than the band, so a band that fits
    // may still have a copy that does not. Passing also bounds ldab, which makes the narrowing to
    // int32_t below lossless.
    const int64_t count = layout_elements(cols_of(A), ldab, band->kl, band->ku);
    if (count < 0) return false;
    const int64_t size = velm_element_size(A->precision);
    copy.values = velm_malloc(count * size, "band factorisation");
    if (!copy.values) return false;
    copy.ldab = (int32_t)ldab;
    const char *from = static_cast<const char *>(band->values);
    char *to = static_cast<char *>(copy.values);
    const size_t fill_bytes = (size_t)(band->kl * size), column_bytes = (size_t)(ld * size);
    for (int64_t j = 0; j < cols_of(A); ++j) {
        char *column = to + j * ldab * size;
        // Gives the fill-in rows defined contents, whatever velm_malloc returned. For doubles with
        // kl = 1 and ku = 2, each column is 8 zero bytes followed by 32 copied ones.
        memset(column, 0, fill_bytes);
        memcpy(column + fill_bytes, from + j * ld * size, column_bytes);
    }
    return true;
}

char routine_letter(int precision)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return 's';
    case VELM_PREC_DOUBLE: return 'd';
    case VELM_PREC_COMPLEX: return 'c';
    case VELM_PREC_DOUBLE_COMPLEX: return 'z';
    default: return 0;
    }
}

// Overwrites copy.values with the factors L and U, so a second factorisation needs a new copy.
// pivots must have room for min(m, n) entries. A positive info of i means that U(i, i) is exactly
// zero: the factorisation is complete, but solving with it would divide by zero.
int32_t factor(int precision, int32_t m, int32_t n, const band_storage *band, factor_copy &copy,
               int32_t *pivots)
{
    int32_t info = 0;
    void *ab = copy.values;
    switch (precision) {
    case VELM_PREC_FLOAT:
        call_sgbtrf(m, n, band->kl, band->ku, static_cast<float *>(ab), copy.ldab, pivots, &info);
        break;
    case VELM_PREC_DOUBLE:
        call_dgbtrf(m, n, band->kl, band->ku, static_cast<double *>(ab), copy.ldab, pivots, &info);
        break;
    case VELM_PREC_COMPLEX:
        call_cgbtrf(m, n, band->kl, band->ku, ab, copy.ldab, pivots, &info);
        break;
    case VELM_PREC_DOUBLE_COMPLEX:
        call_zgbtrf(m, n, band->kl, band->ku, ab, copy.ldab, pivots, &info);
        break;
    default: trap(op_unit, __LINE__); return -1;
    }
    return info;
}

// Needs the copy and pivots of a successful factor call on a square matrix. The nrhs columns of b
// hold elements of the same precision and are overwritten with the solution; ldb must be at least
// max(1, n).
int32_t solve_factored(int precision, int32_t n, const band_storage *band, int32_t nrhs,
                       const factor_copy &copy, const int32_t *pivots, void *b, int32_t ldb)
{
    int32_t info = 0;
    const void *ab = copy.values;
    const int trans = 'N';
    switch (precision) {
    case VELM_PREC_FLOAT:
        call_sgbtrs(trans, n, band->kl, band->ku, nrhs, static_cast<const float *>(ab), copy.ldab,
                    pivots, static_cast<float *>(b), ldb, &info);
        break;
    case VELM_PREC_DOUBLE:
        call_dgbtrs(trans, n, band->kl, band->ku, nrhs, static_cast<const double *>(ab), copy.ldab,
                    pivots, static_cast<double *>(b), ldb, &info);
        break;
    case VELM_PREC_COMPLEX:
        call_cgbtrs(trans, n, band->kl, band->ku, nrhs, ab, copy.ldab, pivots, b, ldb, &info);
        break;
    case VELM_PREC_DOUBLE_COMPLEX:
        call_zgbtrs(trans, n, band->kl, band->ku, nrhs, ab, copy.ldab, pivots, b, ldb, &info);
        break;
    default: trap(op_unit, __LINE__); return -1;
    }
    return info;
}

// anorm is the 1-norm of the matrix before factorisation; it cannot be taken from copy, which
// holds the factors by now. rcond is left untouched when the function returns early with -1.
int32_t condition(int precision, int32_t n, const band_storage *band, const factor_copy &copy,
                  const int32_t *pivots, double anorm, double *rcond)
{
    // Keeps the workspace requests above zero bytes when n is 0.
    const int64_t room = n > 0 ? n : 1;
    const bool single = precision == VELM_PREC_FLOAT || precision == VELM_PREC_COMPLEX;
    const bool complex = precision == VELM_PREC_COMPLEX || precision == VELM_PREC_DOUBLE_COMPLEX;
    const int64_t real_size = single ? 4 : 8;
    // Real routines: 3n reals and n int32; complex ones: 2n complex and 2n reals.
    owned work(velm_malloc(complex ? 2 * room * 2 * real_size : 3 * room * real_size, "rcond"));
    // For n = 10, double takes 240 bytes of work and 40 here, double complex 320 and 160.
    owned second(velm_malloc(complex ? 2 * room * real_size : room * 4, "rcond"));
    // If only one request succeeded, its owner frees it on this return. The -1 has the same value
    // as LAPACK's info for a bad first argument, so callers cannot tell the two apart.
    if (!work || !second) return -1;
    int32_t info = 0;
    const void *ab = copy.values;
    const int norm = '1';
    // The single precision routines write a float, so they need their own target before the result
    // is widened into rcond.
    float single_rcond = 0;
    switch (precision) {
    case VELM_PREC_FLOAT:
        call_sgbcon(norm, n, band->kl, band->ku, static_cast<const float *>(ab), copy.ldab, pivots,
                    (float)anorm, &single_rcond, static_cast<float *>(work.get()),
                    static_cast<int32_t *>(second.get()), &info);
        *rcond = single_rcond;
        break;
    case VELM_PREC_DOUBLE:
        call_dgbcon(norm, n, band->kl, band->ku, static_cast<const double *>(ab), copy.ldab, pivots,
                    anorm, rcond, static_cast<double *>(work.get()),
                    static_cast<int32_t *>(second.get()), &info);
        break;
    case VELM_PREC_COMPLEX:
        call_cgbcon(norm, n, band->kl, band->ku, ab, copy.ldab, pivots, (float)anorm, &single_rcond,
                    work.get(), static_cast<float *>(second.get()), &info);
        *rcond = single_rcond;
        break;
    case VELM_PREC_DOUBLE_COMPLEX:
        call_zgbcon(norm, n, band->kl, band->ku, ab, copy.ldab, pivots, anorm, rcond, work.get(),
                    static_cast<double *>(second.get()), &info);
        break;
    default: trap(op_unit, __LINE__); return -1;
    }
    return info;
}

} // namespace bandstore
