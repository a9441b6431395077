/*
 * Brackets wtime() and wtime_() between two direct readings of CLOCK_MONOTONIC, then checks that
 * successive wtime() results do not decrease.
 */
#include "wtime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

double monotonic_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

TEST(Wtime, ReadsTheMonotonicClockInSeconds)
{
    const double before = monotonic_seconds();
    const double c_reading = wtime();
    const double fortran_reading = wtime_();
    const double after = monotonic_seconds();
    // Equality is accepted throughout, since neighbouring readings can fall on the same clock
    // value.
    EXPECT_LE(before, c_reading);
    EXPECT_LE(c_reading, fortran_reading);
    EXPECT_LE(fortran_reading, after);
}

TEST(Wtime, NeverRunsBackwards)
{
    double last = wtime();
    for (int i = 0; i < 10000; ++i) {
        const double now = wtime();
        ASSERT_GE(now, last);
        last = now;
    }
}

} // namespace
