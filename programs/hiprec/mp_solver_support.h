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

// The end of iteration k: records res in the residual history, prints the
// trace line when verbose, and tells whether res <= eps.
bool iteration_converged(int k, mpf_srcptr res, mpf_srcptr eps, int verbose);
