/*
 * Asks an optional process-wide callback whether an allocation may go ahead, and turns a refusal
 * into false or std::bad_alloc.
 */
#include "memory_check.h"

#include <new>

#include "lis.h"

namespace lis {

namespace {
lis_memory_check installed = nullptr;
}

bool admitted(int64_t bytes, const char *what)
{
    if (bytes < 0) return false;
    return !installed || installed(bytes, what) != 0;
}

void admit(int64_t bytes, const char *what)
{
    if (!admitted(bytes, what)) throw std::bad_alloc();
}

void admit(int64_t count, int64_t size, const char *what)
{
    int64_t bytes = 0;
    // The product is checked before use, so an overflowing request cannot wrap round to a small
    // byte count.
    if (count < 0 || size < 0 || __builtin_mul_overflow(count, size, &bytes))
        throw std::bad_alloc();
    admit(bytes, what);
}

} // namespace lis

extern "C" void lis_set_memory_check(lis_memory_check check)
{
    lis::installed = check;
}
