// What a solve takes besides its arguments, for the admission check before
// it starts: the solver's vectors, the scaled copy, the preconditioner and
// the rows of a dense matrix where they are needed.  ILU(k) fill beyond the
// matrix's own pattern and the residual history are admitted as they grow.
#pragma once

#include <cstdint>

#include "lis_objects.h"

namespace lis {

// Work vectors of n doubles that the solver of options keeps, besides its
// small arrays.
double solver_vectors(const int *options, double n);

// Bytes, an upper estimate; INT64_MAX when it does not fit.
int64_t solve_workspace(const lis_matrix_struct &A, const int *options);

} // namespace lis
