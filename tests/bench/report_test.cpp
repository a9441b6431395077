/*
 * Checks the benchmark helpers against values worked out by hand: sample statistics, the order in
 * which competing sides are run, and the printed summary line.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct SamplesCase {
    std::vector<double> values;
    double median, spread;
};

TEST(BenchSamples, MedianAndSpreadOfUnsortedSamples)
{
    // Spread is the range divided by the median: 4, 1, 3, 2 has median (2 + 3) / 2 = 2.5 and
    // spread (4 - 1) / 2.5 = 1.2.
    const SamplesCase cases[] = {
        {{5.0}, 5.0, 0.0},
        {{3.0, 1.0, 2.0}, 2.0, 1.0},
        {{4.0, 1.0, 3.0, 2.0}, 2.5, 1.2},
        {{10.0, 10.0, 12.0, 9.0, 30.0}, 10.0, 2.1},
    };
    for (const SamplesCase &c : cases) {
        velmbench::Samples s;
        for (double v : c.values) s.add(v);
        EXPECT_DOUBLE_EQ(s.median(), c.median) << c.values.size() << " samples";
        EXPECT_DOUBLE_EQ(s.spread(), c.spread) << c.values.size() << " samples";
    }
}

TEST(BenchSamples, EverySideTakesEveryPlaceInTurn)
{
    std::string order;
    // Each side returns its place in the whole run as its measurement.
    const auto side = [&order](char name) {
        return [&order, name] {
            order += name;
            return double(order.size());
        };
    };
    const std::vector<velmbench::Samples> s =
        velmbench::alternate(3, {side('a'), side('b'), side('c')});
    // Each round starts one side later: abc, bca, cab.
    EXPECT_EQ(order, "abcbcacab");
    ASSERT_EQ(s.size(), 3u);
    // a ran 1st, 6th and 8th: its own measurements, not another side's.
    EXPECT_DOUBLE_EQ(s[0].min(), 1.0);
    EXPECT_DOUBLE_EQ(s[0].median(), 6.0);
    EXPECT_DOUBLE_EQ(s[0].max(), 8.0);
}

TEST(BenchSummary, OneTabSeparatedLine)
{
    testing::internal::CaptureStdout();
    // The ratio 0.0123 / 2.5 = 0.00492 is printed as 0.005.
    velmbench::summary("x = A \\ b n=2000", velmbench::time_text(0.0123), velmbench::time_text(2.5),
                       0.0123 / 2.5, "<=1.10");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "@summary\tx = A \\ b n=2000\t12.30 ms\t2.500 s\t0.005\t<=1.10\n");
}

} // namespace
