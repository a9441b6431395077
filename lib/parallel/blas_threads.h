// The thread count of the system BLAS for one call, from the work it does.
#pragma once

namespace velm {

// Threads for a BLAS or LAPACK call of about `flops` floating-point
// operations: 1 for small calls, where a team costs more than it saves, then
// one more per share of work, up to compute_threads() and, beyond four, to
// the cores that other processes leave free at the time.
int blas_threads_for(double flops);

// At most `wanted` threads; a team of more than four only on cores that
// other processes leave free at the time: a thread of a team that has to
// wait for a core holds up the others at every barrier.
int threads_on_free_cpus(int wanted);

// Sets the BLAS library's thread count to blas_threads_for(flops) before a
// call. Does nothing when the user set OPENBLAS_NUM_THREADS (that count
// holds) or when the BLAS is not OpenBLAS.
void fit_blas_threads(double flops);

} // namespace velm
