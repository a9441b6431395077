// The admission check that lis_set_memory_check installs.
#pragma once

#include <cstdint>

namespace lis {

// True when bytes more may be taken (always without a check installed);
// a negative or overflowing request is refused without asking.
bool admitted(int64_t bytes, const char *what);
// The same for a solve's allocations: throws std::bad_alloc on refusal,
// which lis_solve reports as LIS_OUT_OF_MEMORY.
void admit(int64_t bytes, const char *what);
// count elements of size bytes each, refused when the product overflows.
void admit(int64_t count, int64_t size, const char *what);

} // namespace lis
