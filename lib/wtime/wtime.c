/*
 * Reads the monotonic clock in seconds, so only differences between calls are meaningful.
 */
#include "wtime.h"

#include <time.h>

double wtime(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}

double wtime_(void)
{
    return wtime();
}
