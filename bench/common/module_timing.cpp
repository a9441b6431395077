/*
 * Points descriptor 1 at /dev/null and back, flushing stdio before each switch so buffered text
 * lands where it belongs.
 */
#include "module_timing.h"

#include <unistd.h>

#include <cstdio>

namespace velmbench {

quiet_stdout::quiet_stdout()
{
    std::fflush(stdout);
    saved_ = dup(1);
    FILE *null = std::fopen("/dev/null", "w");
    dup2(fileno(null), 1);
    std::fclose(null);
}

quiet_stdout::~quiet_stdout()
{
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
}

} // namespace velmbench
