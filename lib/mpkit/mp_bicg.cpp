/*
 * Runs two coupled recurrences, r and p with A, rt and pt with its transpose, both starting from
 * b. Each iteration turns rho = r·rt into new directions, multiplies them by A and A^T, and steps
 * x, r and rt by the same alpha. Scratch vectors free themselves on every return.
 */
#include "mp_krylov.h"

#include "mp_solver_support.h"

int mp_bicg(const mp_crs *A, const mp_vector *b, mp_vector *x, int maxiter, mpf_srcptr eps,
            int verbose)
{
    if (!solver_operands_fit(A, b, x, maxiter)) return kSolveFailed;
    const int n = A->cols;
    MpVectorPtr p(mp_vector_new(n));
    MpVectorPtr pt(mp_vector_new(n));
    MpVectorPtr r(mp_vector_new(n));
    MpVectorPtr rt(mp_vector_new(n));
    MpVectorPtr q(mp_vector_new(n));
    MpVectorPtr qt(mp_vector_new(n));
    if (!p || !pt || !r || !rt || !q || !qt) return kSolveFailed;
    MpScalar zero, one(1), rho_old(1), bnrm, rho, alpha, beta, t;

    mp_vector_copy(r.get(), b);
    mp_vector_copy(rt.get(), b);
    if (!inverse_norm(bnrm, b)) return kZeroRightHandSide;
    for (int k = 1; k <= maxiter; ++k) {
        mp_vector_dot(rho, r.get(), rt.get());
        if (is_zero(rho)) return k;
        // rho_old is 1 at first and afterwards a rho that passed the zero test above.
        if (!divide_unless_zero(beta, rho, rho_old)) return report_breakdown("mp_bicg", k);
        // p and pt start as zeros, so iteration 1 gives p = r whatever beta is.
        mp_vector_xpay(r.get(), beta, p.get());
        mp_vector_xpay(rt.get(), beta, pt.get());
        mp_crs_matvec(one, A, p.get(), zero, q.get());
        mp_crs_tmatvec(one, A, pt.get(), zero, qt.get());
        mp_vector_dot(t, pt.get(), q.get());
        if (!divide_unless_zero(alpha, rho, t)) return report_breakdown("mp_bicg", k);
        mpf_neg(t, alpha);
        mp_vector_axpy(t, q.get(), r.get());
        mp_vector_axpy(t, qt.get(), rt.get());
        mp_vector_axpy(alpha, p.get(), x);
        if (residual_converged(k, r.get(), bnrm, eps, verbose)) return k;
        mpf_set(rho_old, rho);
    }
    return maxiter + 1;
}
