// cgdemo: its two result lines and exit status.
#include <gtest/gtest.h>

#include <regex>

#include "run_program.h"

// Runs the program once without arguments, matches its whole standard output against a two-line
// pattern, then bounds the captured residual below 1e-8 and the iteration count within 1 to 1000.
TEST(Cgdemo, PrintsResidualAndIterationCount)
{
    const ProgramResult r = run_program(CGDEMO_PATH, {});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(r.out, m,
                                 std::regex(R"(\|\|b-Ax\|\| = ([0-9.]+e[-+]\d+)\niter = (\d+)\n)")))
        << r.out;
    EXPECT_LT(std::stod(m[1]), 1e-8);
    EXPECT_GE(std::stoi(m[2]), 1);
    EXPECT_LE(std::stoi(m[2]), 1000);
}
