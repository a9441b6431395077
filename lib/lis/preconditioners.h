// The preconditioners a solve can ask for, built from the system matrix.
// Their set-up throws setup_breakdown on a zero diagonal element or pivot.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "solve_context.h"

namespace lis {

struct setup_breakdown {};

// A matrix the preconditioner cannot be built for: the reason on standard
// error, then the breakdown status.
[[noreturn]] inline void refuse_matrix(const std::string &reason)
{
    std::fprintf(stderr, "lis: %s\n", reason.c_str());
    throw setup_breakdown{};
}

std::unique_ptr<preconditioner> make_identity(int n);
std::unique_ptr<preconditioner> make_jacobi(const system_matrix &A);
std::unique_ptr<preconditioner> make_ilu(const system_matrix &A, int fill);
std::unique_ptr<preconditioner> make_ssor(const system_matrix &A, double omega);
// Smoothed-aggregation multigrid with strength threshold theta; the
// unsymmetric variant for solvers other than CG, the transposed cycle built
// for solvers that apply M^-T.
std::unique_ptr<preconditioner> make_saamg(const system_matrix &A, double theta, bool unsymmetric,
                                           bool transposed);
// An inner solve of A z = r; options and params as lis_solve takes them.
std::unique_ptr<preconditioner> make_hybrid(const system_matrix &A, const int *options,
                                            const double *params);
// (I + alpha S^(m)) D^-1, S^(m) the first m superdiagonals of I - D^-1 A.
std::unique_ptr<preconditioner> make_is(const system_matrix &A, double alpha, int m);
// A sparse approximate inverse on the pattern of A^level.
std::unique_ptr<preconditioner> make_sai(const system_matrix &A, int level);
// Robust incomplete Cholesky of second order: drop threshold tau, shift
// sigma, diagonal compensation gamma.
std::unique_ptr<preconditioner> make_ric2s(const system_matrix &A, double tau, double sigma,
                                           double gamma);

// Whether the options and parameters that the chosen preconditioner reads
// (beyond the common ones) can be applied.
bool preconditioner_options_legal(const int *options, const double *params);

} // namespace lis
