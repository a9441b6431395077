/*
 * Determines the thread count from the environment, falling back to the affinity mask, and caches
 * it.
 */
#include "compute_threads.h"

#include <sched.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace velm {
namespace {

int threads_from_environment()
{
    const char *text = std::getenv("VELM_THREADS");
    if (text != nullptr && *text != '\0') {
        std::string_view value(text);
        int threads = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), threads);
        // The whole text must be a positive int: "8" is taken, while "8x", "0" or an overflowing
        // number falls back to the CPU count.
        if (ec == std::errc() && end == value.data() + value.size() && threads > 0) return threads;
    }
    return cpus_of_this_process();
}

} // namespace

int cpus_of_this_process()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    return 1;
}

int compute_threads()
{
    // Initialised once even under concurrent first calls; later environment changes have no
    // effect.
    static const int threads = threads_from_environment();
    return threads;
}

} // namespace velm
