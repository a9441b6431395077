// The thread count of the compute kernels: VELM_THREADS when it is set to a
// positive number, else the CPUs this process may run on.
#pragma once

namespace velm {

// Read once, on first use; at least 1.
int compute_threads();

// The CPUs of this process's affinity mask, at least 1.
int cpus_of_this_process();

} // namespace velm
