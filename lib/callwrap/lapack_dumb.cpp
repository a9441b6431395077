// LAPACK by value: each wrapper hands its value arguments to the Fortran
// routine by address, with gfortran's hidden CHARACTER lengths (size_t, one
// per character argument) at the end.
#include <cstddef>

#include "call_work.h"
#include "velm/fortran_blas.h"
#include "velm/lapack_dumb.h"

using fint = int32_t;

namespace {
// Each CHARACTER argument gets one at the very end of the list, after info, so the ?gesvd wrappers
// pass two. ?getrf and ?gbtrf have no character arguments and take none.
constexpr size_t one_char = 1;
}

extern "C" {

// m and n turn into double as they enter callwork::lu, before anything is multiplied. For m = n =
// 300 it gives 2 (27e6 - 27e6 + 9e6) = 18e6, which is 2/3 n^3. ipiv and info are the caller's own
// pointers, passed on without being read here.
void call_sgetrf(fint m, fint n, float *a, fint lda, fint *ipiv, fint *info)
{
    // Comes before the routine because the thread count is meant for this very call; set
    // afterwards it would be too late.
    callwork::fit('s', callwork::lu(m, n));
    sgetrf_(&m, &n, a, &lda, ipiv, info);
}
void call_dgetrf(fint m, fint n, double *a, fint lda, fint *ipiv, fint *info)
{
    callwork::fit('d', callwork::lu(m, n));
    dgetrf_(&m, &n, a, &lda, ipiv, info);
}
// The same 300 x 300 matrix counts 72e6 here, since 'c' makes fit multiply by four.
void call_cgetrf(fint m, fint n, void *a, fint lda, fint *ipiv, fint *info)
{
    callwork::fit('c', callwork::lu(m, n));
    cgetrf_(&m, &n, a, &lda, ipiv, info);
}
void call_zgetrf(fint m, fint n, void *a, fint lda, fint *ipiv, fint *info)
{
    callwork::fit('z', callwork::lu(m, n));
    zgetrf_(&m, &n, a, &lda, ipiv, info);
}

// One forward and one back substitution of about n^2 operations each per right-hand side: n = 1000
// with nrhs = 10 gives 2e7, with a single column 2e6.
void call_sgetrs(int trans, fint n, fint nrhs, const float *a, fint lda, const fint *ipiv, float *b,
                 fint ldb, fint *info)
{
    callwork::fit('s', callwork::lu_solve(n, nrhs));
    const char t = (char)trans;
    sgetrs_(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, one_char);
}
void call_dgetrs(int trans, fint n, fint nrhs, const double *a, fint lda, const fint *ipiv,
                 double *b, fint ldb, fint *info)
{
    callwork::fit('d', callwork::lu_solve(n, nrhs));
    const char t = (char)trans;
    dgetrs_(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, one_char);
}
// a and b are untyped, so the compiler cannot catch an array of doubles handed to this float
// version; the letter in the routine's name alone fixes the element size.
void call_cgetrs(int trans, fint n, fint nrhs, const void *a, fint lda, const fint *ipiv, void *b,
                 fint ldb, fint *info)
{
    callwork::fit('c', callwork::lu_solve(n, nrhs));
    const char t = (char)trans;
    cgetrs_(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, one_char);
}
void call_zgetrs(int trans, fint n, fint nrhs, const void *a, fint lda, const fint *ipiv, void *b,
                 fint ldb, fint *info)
{
    callwork::fit('z', callwork::lu_solve(n, nrhs));
    const char t = (char)trans;
    zgetrs_(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, info, one_char);
}

// The estimate solves with the factors a few times instead of forming the inverse, so the count
// grows with n^2, not n^3: n = 500 gives 2.5e6. anorm arrives by value and goes on by address,
// while rcond is already the address to write to.
void call_sgecon(int norm, fint n, const float *a, fint lda, float anorm, float *rcond, float *work,
                 fint *iwork, fint *info)
{
    callwork::fit('s', callwork::condition(n));
    const char c = (char)norm;
    sgecon_(&c, &n, a, &lda, &anorm, rcond, work, iwork, info, one_char);
}
void call_dgecon(int norm, fint n, const double *a, fint lda, double anorm, double *rcond,
                 double *work, fint *iwork, fint *info)
{
    callwork::fit('d', callwork::condition(n));
    const char c = (char)norm;
    dgecon_(&c, &n, a, &lda, &anorm, rcond, work, iwork, info, one_char);
}
// Same argument order as call_sgecon, except that the slot of iwork holds rwork, which is of real
// type.
void call_cgecon(int norm, fint n, const void *a, fint lda, float anorm, float *rcond, void *work,
                 float *rwork, fint *info)
{
    callwork::fit('c', callwork::condition(n));
    const char c = (char)norm;
    cgecon_(&c, &n, a, &lda, &anorm, rcond, work, rwork, info, one_char);
}
void call_zgecon(int norm, fint n, const void *a, fint lda, double anorm, double *rcond, void *work,
                 double *rwork, fint *info)
{
    callwork::fit('z', callwork::condition(n));
    const char c = (char)norm;
    zgecon_(&c, &n, a, &lda, &anorm, rcond, work, rwork, info, one_char);
}

// At most min(m, n) columns have a pivot to eliminate below, so the longer side adds nothing to
// the count: m = 1200, n = 1000, kl = 2, ku = 1 gives 2 * 1000 * 2 * 4 = 16000. With kl = 0 there
// is nothing to eliminate and the count is 0.
void call_sgbtrf(fint m, fint n, fint kl, fint ku, float *ab, fint ldab, fint *ipiv, fint *info)
{
    // std::min arrives through call_work.h, which includes <algorithm>.
    callwork::fit('s', callwork::band_lu(std::min(m, n), kl, ku));
    sgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, info);
}
void call_dgbtrf(fint m, fint n, fint kl, fint ku, double *ab, fint ldab, fint *ipiv, fint *info)
{
    callwork::fit('d', callwork::band_lu(std::min(m, n), kl, ku));
    dgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, info);
}
void call_cgbtrf(fint m, fint n, fint kl, fint ku, void *ab, fint ldab, fint *ipiv, fint *info)
{
    callwork::fit('c', callwork::band_lu(std::min(m, n), kl, ku));
    cgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, info);
}
void call_zgbtrf(fint m, fint n, fint kl, fint ku, void *ab, fint ldab, fint *ipiv, fint *info)
{
    callwork::fit('z', callwork::band_lu(std::min(m, n), kl, ku));
    zgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, info);
}

// Each column meets kl multipliers of L and up to kl + ku + 1 entries of U, which row swaps widen,
// hence 2 kl + ku + 1. n = 1000, kl = 2, ku = 1, nrhs = 1 gives 2 * 1000 * 6 = 12000, against 2e6
// for dense factors of that order.
void call_sgbtrs(int trans, fint n, fint kl, fint ku, fint nrhs, const float *ab, fint ldab,
                 const fint *ipiv, float *b, fint ldb, fint *info)
{
    callwork::fit('s', callwork::band_solve(n, kl, ku, nrhs));
    const char t = (char)trans;
    sgbtrs_(&t, &n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, info, one_char);
}
void call_dgbtrs(int trans, fint n, fint kl, fint ku, fint nrhs, const double *ab, fint ldab,
                 const fint *ipiv, double *b, fint ldb, fint *info)
{
    callwork::fit('d', callwork::band_solve(n, kl, ku, nrhs));
    const char t = (char)trans;
    dgbtrs_(&t, &n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, info, one_char);
}
void call_cgbtrs(int trans, fint n, fint kl, fint ku, fint nrhs, const void *ab, fint ldab,
                 const fint *ipiv, void *b, fint ldb, fint *info)
{
    callwork::fit('c', callwork::band_solve(n, kl, ku, nrhs));
    const char t = (char)trans;
    cgbtrs_(&t, &n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, info, one_char);
}
void call_zgbtrs(int trans, fint n, fint kl, fint ku, fint nrhs, const void *ab, fint ldab,
                 const fint *ipiv, void *b, fint ldb, fint *info)
{
    callwork::fit('z', callwork::band_solve(n, kl, ku, nrhs));
    const char t = (char)trans;
    zgbtrs_(&t, &n, &kl, &ku, &nrhs, ab, &ldab, ipiv, b, &ldb, info, one_char);
}

// Counts as much as five band solves with one right-hand side: n = 1000, kl = 2, ku = 1 gives 10 *
// 1000 * 6 = 60000. ipiv is needed here, unlike in call_sgecon, because the band form of L keeps
// its row swaps apart.
void call_sgbcon(int norm, fint n, fint kl, fint ku, const float *ab, fint ldab, const fint *ipiv,
                 float anorm, float *rcond, float *work, fint *iwork, fint *info)
{
    callwork::fit('s', callwork::band_condition(n, kl, ku));
    const char c = (char)norm;
    sgbcon_(&c, &n, &kl, &ku, ab, &ldab, ipiv, &anorm, rcond, work, iwork, info, one_char);
}
void call_dgbcon(int norm, fint n, fint kl, fint ku, const double *ab, fint ldab, const fint *ipiv,
                 double anorm, double *rcond, double *work, fint *iwork, fint *info)
{
    callwork::fit('d', callwork::band_condition(n, kl, ku));
    const char c = (char)norm;
    dgbcon_(&c, &n, &kl, &ku, ab, &ldab, ipiv, &anorm, rcond, work, iwork, info, one_char);
}
void call_cgbcon(int norm, fint n, fint kl, fint ku, const void *ab, fint ldab, const fint *ipiv,
                 float anorm, float *rcond, void *work, float *rwork, fint *info)
{
    callwork::fit('c', callwork::band_condition(n, kl, ku));
    const char c = (char)norm;
    cgbcon_(&c, &n, &kl, &ku, ab, &ldab, ipiv, &anorm, rcond, work, rwork, info, one_char);
}
void call_zgbcon(int norm, fint n, fint kl, fint ku, const void *ab, fint ldab, const fint *ipiv,
                 double anorm, double *rcond, void *work, double *rwork, fint *info)
{
    callwork::fit('z', callwork::band_condition(n, kl, ku));
    const char c = (char)norm;
    zgbcon_(&c, &n, &kl, &ku, ab, &ldab, ipiv, &anorm, rcond, work, rwork, info, one_char);
}

// callwork::svd swaps its own copies of m and n so that m >= n, and those passed to sgesvd_ keep
// their order: 200 x 100 and 100 x 200 both count 16e6 + 16e6 + 9e6 = 41e6. Both sets of vectors
// are counted whatever the jobs ask for.
void call_sgesvd(int jobu, int jobvt, fint m, fint n, float *a, fint lda, float *s, float *u,
                 fint ldu, float *vt, fint ldvt, float *work, fint lwork, fint *info)
{
    callwork::fit('s', callwork::svd(m, n));
    const char ju = (char)jobu, jv = (char)jobvt;
    sgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, info, one_char,
            one_char);
}
// The jobs need two separate chars, each with an address of its own, and the two lengths at the
// end belong to them in the same order.
void call_dgesvd(int jobu, int jobvt, fint m, fint n, double *a, fint lda, double *s, double *u,
                 fint ldu, double *vt, fint ldvt, double *work, fint lwork, fint *info)
{
    callwork::fit('d', callwork::svd(m, n));
    const char ju = (char)jobu, jv = (char)jobvt;
    dgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, info, one_char,
            one_char);
}
// lwork goes by address like the other integers and is followed by rwork, which the real routines
// do not have. A 200 x 100 matrix counts 164e6 here, four times the real figure.
void call_cgesvd(int jobu, int jobvt, fint m, fint n, void *a, fint lda, float *s, void *u,
                 fint ldu, void *vt, fint ldvt, void *work, fint lwork, float *rwork, fint *info)
{
    callwork::fit('c', callwork::svd(m, n));
    const char ju = (char)jobu, jv = (char)jobvt;
    cgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, rwork, info, one_char,
            one_char);
}
void call_zgesvd(int jobu, int jobvt, fint m, fint n, void *a, fint lda, double *s, void *u,
                 fint ldu, void *vt, fint ldvt, void *work, fint lwork, double *rwork, fint *info)
{
    callwork::fit('z', callwork::svd(m, n));
    const char ju = (char)jobu, jv = (char)jobvt;
    zgesvd_(&ju, &jv, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work, &lwork, rwork, info, one_char,
            one_char);
}
}
