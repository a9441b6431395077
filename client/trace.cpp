/*
 * Prints the trace to standard output while velm_debug is nonzero, and reports impossible cases
 * whatever its value.
 */
#include "trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace velm::client {

int velm_debug = 1;

void read_debug_switch()
{
    // Text without leading digits converts to 0 and so switches the trace off.
    if (const char *value = std::getenv("VELM_DEBUG"))
        velm_debug = static_cast<int>(std::strtol(value, nullptr, 10));
}

void trace(const char *format, ...)
{
    if (!velm_debug) return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // The trace interleaves with the error lines on standard error.
    std::fflush(stdout);
}

void report_impossible_case(int line)
{
    std::fprintf(stderr, "*** should not reach here (%s, line %d)\n", "client", line);
}

} // namespace velm::client
