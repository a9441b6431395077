// The preconditioners a solve can ask for, built from the system matrix.
// Their set-up throws setup_breakdown on a zero diagonal element or pivot.
#pragma once

#include <memory>

#include "solve_context.h"

namespace lis {

struct setup_breakdown {};

std::unique_ptr<preconditioner> make_identity(int n);
std::unique_ptr<preconditioner> make_jacobi(const system_matrix &A);
std::unique_ptr<preconditioner> make_ilu(const system_matrix &A, int fill);
std::unique_ptr<preconditioner> make_ssor(const system_matrix &A, double omega);
// Smoothed-aggregation multigrid with strength threshold theta; the
// unsymmetric variant for solvers other than CG, the transposed cycle built
// for solvers that apply M^-T.
std::unique_ptr<preconditioner> make_saamg(const system_matrix &A, double theta, bool unsymmetric,
                                           bool transposed);

}  // namespace lis
