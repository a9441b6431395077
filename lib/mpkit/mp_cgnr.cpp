/*
 * Iterates without forming A^T A: each step applies A to p and then A^T to the result, and z
 * carries the normal-equation residual that drives both the directions and the stopping test.
 */
#include "mp_krylov.h"

#include "mp_solver_support.h"

// Conjugate gradient on A^T A x = A^T b; its residual is that of the normal
// equations, A^T (b - A x), relative to the norm of b.
int mp_cgnr(const mp_crs *A, const mp_vector *b, mp_vector *x, int maxiter, mpf_srcptr eps,
            int verbose)
{
    if (!solver_operands_fit(A, b, x, maxiter)) return kSolveFailed;
    const int n = A->cols;
    MpVectorPtr p(mp_vector_new(n));
    MpVectorPtr z(mp_vector_new(n));
    MpVectorPtr w(mp_vector_new(n));
    MpVectorPtr q(mp_vector_new(n));
    if (!p || !z || !w || !q) return kSolveFailed;
    MpScalar zero, one(1), rho_old(1), bnrm, rho, alpha, beta, t;

    // With x = 0 the starting residual is A^T b itself.
    mp_crs_tmatvec(one, A, b, zero, z.get());
    if (!inverse_norm(bnrm, b)) return kZeroRightHandSide;
    for (int k = 1; k <= maxiter; ++k) {
        mp_vector_dot(rho, z.get(), z.get());
        if (!divide_unless_zero(beta, rho, rho_old)) return report_breakdown("mp_cgnr", k);
        mp_vector_xpay(z.get(), beta, p.get());
        mp_crs_matvec(one, A, p.get(), zero, q.get());
        mp_crs_tmatvec(one, A, q.get(), zero, w.get());
        // t equals the squared norm of A p. For the 1x1 case A = 2, b = 4: z = p = 8, q = 16, w =
        // 32, t = 256, alpha = 64/256, so x = 2 and z = 0.
        mp_vector_dot(t, p.get(), w.get());
        if (!divide_unless_zero(alpha, rho, t)) return report_breakdown("mp_cgnr", k);
        mpf_neg(t, alpha);
        mp_vector_axpy(t, w.get(), z.get());
        mp_vector_axpy(alpha, p.get(), x);
        if (residual_converged(k, z.get(), bnrm, eps, verbose)) return k;
        mpf_set(rho_old, rho);
    }
    return maxiter + 1;
}
