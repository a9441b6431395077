// Krylov solvers for A x = b in GNU MP floating point: conjugate gradient,
// biconjugate gradient and conjugate gradient on the normal equations.
//
// x must hold zeros on entry; the solvers only add corrections to it. They
// stop at the first iteration k whose relative residual is <= eps and return
// k; when maxiter iterations do not get there they return maxiter+1.
// mp_bicg also stops, returning k, when rho of iteration k is exactly zero.
// A zero right-hand side returns 0 at once: x = 0 is the solution.
// -1 means the solve could not be carried out: A is not square, b or x does
// not have its order, maxiter is INT_MAX, memory ran out, or a zero divisor
// arose (a breakdown, reported on standard error).
// With verbose set each iteration prints "iter: k, res: r".
#pragma once

#include "mp_crs.h"

int mp_cg(const mp_crs *A, const mp_vector *b, mp_vector *x, int maxiter, mpf_srcptr eps,
          int verbose);
int mp_bicg(const mp_crs *A, const mp_vector *b, mp_vector *x, int maxiter, mpf_srcptr eps,
            int verbose);
int mp_cgnr(const mp_crs *A, const mp_vector *b, mp_vector *x, int maxiter, mpf_srcptr eps,
            int verbose);
