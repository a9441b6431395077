// Pieces shared by the Krylov solvers.
#pragma once

#include "mp_crs.h"
#include "mp_owned.h"
#include "mp_scalar.h"

constexpr int kSolveFailed = -1;
constexpr int kZeroRightHandSide = 0;

bool solver_operands_fit(const mp_crs *A, const mp_vector *b, const mp_vector *x, int maxiter);

// bnrm = 1 / norm2(b); false when b is zero.
bool inverse_norm(mpf_ptr bnrm, const mp_vector *b);

bool is_zero(mpf_srcptr value);

// quotient = numerator / denominator; false, quotient untouched, when the
// denominator is zero.
bool divide_unless_zero(mpf_ptr quotient, mpf_srcptr numerator, mpf_srcptr denominator);

// Prints the breakdown of `solver` in iteration k; returns kSolveFailed.
int report_breakdown(const char *solver, int k);

// The end of iteration k with residual r: res = norm2(r) * bnrm goes into
// the residual history and, when verbose, a trace line; whether res <= eps.
bool residual_converged(int k, const mp_vector *r, mpf_srcptr bnrm, mpf_srcptr eps, int verbose);
