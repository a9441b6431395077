// The optional record of relative residuals that the solvers keep: while
// mp_residual_history is set, iteration k stores its residual at position
// k-1 (iterations beyond the history's length are not recorded).
#pragma once

#include "mp_vector.h"

extern mp_vector *mp_residual_history;

// Releases any earlier history and creates one of n zeros; -1 (history null)
// when that fails.
int mp_init_residual_history(int n);
// Releases the history and sets the pointer null; 0.
int mp_free_residual_history(void);
