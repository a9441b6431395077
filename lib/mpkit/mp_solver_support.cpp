/*
 * Holds the entry check, guarded divisions and stopping test that the solvers share.
 */
#include "mp_solver_support.h"

#include "mp_residual_history.h"

#include <climits>
#include <cstdio>

// mp_bicg and mp_cgnr ignore the return codes of the products and vector operations, so this check
// up front is what guarantees matching sizes.
bool solver_operands_fit(const mp_crs *A, const mp_vector *b, const mp_vector *x, int maxiter)
{
    // maxiter+1 is a possible result, so it has to be representable.
    return A->rows == A->cols && b->n == A->cols && x->n == A->cols && maxiter < INT_MAX;
}

bool inverse_norm(mpf_ptr bnrm, const mp_vector *b)
{
    MpScalar norm;
    mp_vector_norm2(norm, b);
    return divide_unless_zero(bnrm, MpScalar(1), norm);
}

bool is_zero(mpf_srcptr value)
{
    return mpf_sgn(value) == 0;
}

bool divide_unless_zero(mpf_ptr quotient, mpf_srcptr numerator, mpf_srcptr denominator)
{
    // GNU MP traps a division by zero with a signal.
    if (is_zero(denominator)) return false;
    mpf_div(quotient, numerator, denominator);
    return true;
}

int report_breakdown(const char *solver, int k)
{
    std::fprintf(stderr, "%s: breakdown in iteration %d (zero divisor)\n", solver, k);
    return kSolveFailed;
}

bool residual_converged(int k, const mp_vector *r, mpf_srcptr bnrm, mpf_srcptr eps, int verbose)
{
    MpScalar res;
    mp_vector_norm2(res, r);
    // bnrm is already the reciprocal of the norm of b, so scaling needs no division per iteration.
    mpf_mul(res, res, bnrm);
    // k counts from 1: iteration 1 goes to position 0, and a history of length 5 takes its last
    // value at k = 5.
    if (mp_residual_history != nullptr && k - 1 < mp_residual_history->n)
        mpf_set(mp_residual_history->data[k - 1], res);
    if (verbose) gmp_printf("iter: %d, res: %.6Fe\n", k, static_cast<mpf_srcptr>(res));
    return mpf_cmp(res, eps) <= 0;
}
