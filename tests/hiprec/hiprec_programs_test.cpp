// Runs hiprec_solve and hiprec_matvec as their users do and checks what they
// print and how they exit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// HIPREC_SOLVE is also pasted between string literals in kUsage, so it has to expand to a string
// literal, not to a variable.
ProgramResult solve(const std::vector<std::string> &args)
{
    return run_program(HIPREC_SOLVE, args);
}

// std::getline drops the newline, and a final newline yields no extra empty line: "a\nb\n" gives
// two lines. The tests that count 3 or 4 lines of output rely on this. Empty text gives an empty
// vector, on which front() must not be called.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The number after "#iters = " in the iteration line of `method`.
int iterations_of(const std::string &out, const std::string &method)
{
    // The time line also begins with the method name and a colon, so the prefix has to run on
    // through "#iters = " to pick the right line.
    const std::string prefix = method + ": #iters = ";
    for (const std::string &line : lines_of(out))
        if (line.rfind(prefix, 0) == 0) return std::stoi(line.substr(prefix.size()));
    // A gtest ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // here and the caller goes on with -1, which is no valid count.
    ADD_FAILURE() << "no iteration line in:\n" << out;
    return -1;
}

// The residual of the last "iter: k, res: r" line.
double final_residual(const std::string &out)
{
    // Stays -1 when the output has no trace line, as in a run without -v.
    double res = -1;
    // The loop does not stop at the first match, so a later iteration overwrites an earlier one.
    // The 5 added below is the length of "res: ".
    for (const std::string &line : lines_of(out))
        if (line.rfind("iter: ", 0) == 0) res = std::stod(line.substr(line.find("res: ") + 5));
    return res;
}

TEST(HiprecMatvec, PrintsEachStepWithTheExpectedAndComputedValues)
{
    const ProgramResult r = run_program(HIPREC_MATVEC, {});
    EXPECT_EQ(r.exit_status, 0);
    // The whole output is compared, so the order of the steps counts too: y = -x feeds y = x - 2 *
    // y (1 - 2 * -1 = 3), and that y feeds the dot product, 1*3 + 2*6 + 3*9 + 4*12 = 90. The last
    // entry of A * x is 41*1 + 43*3 + 44*4 = 346, and the first of A' * x is 11*1 + 21*2 + 41*4 =
    // 217.
    EXPECT_EQ(r.out, "> x = {1, 2, 3, 4}\n"
                     "x[0] = 1.000000e+00\nx[1] = 2.000000e+00\nx[2] = 3.000000e+00\n"
                     "x[3] = 4.000000e+00\n"
                     "> y = -x\nexpect: {-1, -2, -3, -4}\n"
                     "y[0] = -1.000000e+00\ny[1] = -2.000000e+00\ny[2] = -3.000000e+00\n"
                     "y[3] = -4.000000e+00\n"
                     "> y = x - 2 * y\nexpect: {3, 6, 9, 12}\n"
                     "y[0] = 3.000000e+00\ny[1] = 6.000000e+00\ny[2] = 9.000000e+00\n"
                     "y[3] = 1.200000e+01\n"
                     "> dot = x' * y\nexpect: 90\n9.000000e+01\n"
                     "> A = | 11          |\n"
                     "      | 21 22       |\n"
                     "      |    32 33    |\n"
                     "      | 41    43 44 |\n"
                     "A[0,0] = 1.100000e+01\nA[1,0] = 2.100000e+01\nA[1,1] = 2.200000e+01\n"
                     "A[2,1] = 3.200000e+01\nA[2,2] = 3.300000e+01\nA[3,0] = 4.100000e+01\n"
                     "A[3,2] = 4.300000e+01\nA[3,3] = 4.400000e+01\n"
                     "> y = A * x\nexpect: {11, 65, 163, 346}\n"
                     "y[0] = 1.100000e+01\ny[1] = 6.500000e+01\ny[2] = 1.630000e+02\n"
                     "y[3] = 3.460000e+02\n"
                     "> y = A' * x\nexpect: {217, 140, 271, 176}\n"
                     "y[0] = 2.170000e+02\ny[1] = 1.400000e+02\ny[2] = 2.710000e+02\n"
                     "y[3] = 1.760000e+02\n");
}

struct ConvergingCase {
    const char *method;
    // Kept as text because it goes straight into the argument list and the test name; the test
    // converts it when it needs the number.
    const char *dimension;
};

class HiprecSolveConverges : public testing::TestWithParam<ConvergingCase> {};

TEST_P(HiprecSolveConverges, WithinTheLimitAndMoreBitsGiveSmallerResiduals)
{
    const ConvergingCase &c = GetParam();
    // Both runs need -v, since final_residual reads the trace lines that it turns on.
    const ProgramResult low = solve({"-m", c.method, "-p", "64", "-v", c.dimension});
    const ProgramResult high = solve({"-m", c.method, "-p", "256", "-v", c.dimension});
    ASSERT_EQ(low.exit_status, 0) << low.out;
    ASSERT_EQ(high.exit_status, 0) << high.out;
    EXPECT_EQ(lines_of(low.out).front(), "precision: at least 64 bits");
    EXPECT_EQ(lines_of(high.out).front(), "precision: at least 256 bits");

    const int n = std::stoi(c.dimension);
    for (const ProgramResult *r : {&low, &high}) {
        const int iterations = iterations_of(r->out, c.method);
        EXPECT_GE(iterations, 1);
        // In exact arithmetic these methods finish within n steps, so n is the natural bound for
        // these small systems.
        EXPECT_LE(iterations, n);
        EXPECT_EQ(r->out.find("maximum iteration"), std::string::npos) << r->out;
        // Ties the reported count to the trace. The comma after the number keeps iteration 1 from
        // matching the line of iteration 12.
        EXPECT_NE(r->out.find("iter: " + std::to_string(iterations) + ", res: "),
                  std::string::npos);
    }
    const double res_low = final_residual(low.out);
    const double res_high = final_residual(high.out);
    EXPECT_LE(res_low, 1e-12);
    // Rules out the -1 of a missing trace as well as an exact zero, either of which would slip
    // through the comparison below.
    EXPECT_GT(res_high, 0);
    // 192 more bits are worth about 57 decimal digits, so a factor of 1e-30 leaves wide room for
    // rounding. A low residual of -1 from a missing trace fails here, because the high one has to
    // be positive.
    EXPECT_LT(res_high, res_low * 1e-30) << low.out << high.out;
}

// CG is not among them: the test matrix is not symmetric, and CG does not
// converge on it (its convergence is checked on the kit itself).
INSTANTIATE_TEST_SUITE_P(Methods, HiprecSolveConverges,
                         testing::Values(ConvergingCase{"BiCG", "6"}, ConvergingCase{"BiCG", "12"},
                                         ConvergingCase{"CGNR", "6"}, ConvergingCase{"CGNR", "12"}),
                         [](const auto &info) {
                             // gtest accepts only letters, digits and underscores in these names;
                             // method and dimension together keep them unique, as in BiCG6 and
                             // BiCG12.
                             return std::string(info.param.method) + info.param.dimension;
                         });

TEST(HiprecSolve, DefaultsAreBiCGAtTheLibraryPrecision)
{
    const ProgramResult r = solve({"8"});
    ASSERT_EQ(r.exit_status, 0);
    const std::vector<std::string> lines = lines_of(r.out);
    // Precision, iteration count and time: without -v there is no trace. This has to be an ASSERT
    // because the lines are indexed next.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "precision: at least 64 bits");
    EXPECT_EQ(lines[1].rfind("BiCG: #iters = ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("BiCG: ", 0), 0u);
    // The time differs from run to run, so just the unit at the end is compared.
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), " sec");
}

TEST(HiprecSolve, PrecisionLineShowsWhatIsInForce)
{
    // GNU MP rounds a precision up to whole limbs: with 64-bit limbs, 100 bits take two limbs, so
    // the program reports 128.
    const ProgramResult r = solve({"-p", "100", "4"});
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_EQ(lines_of(r.out).front(), "precision: at least 128 bits");
}

struct LimitCase {
    const char *method;
};

class HiprecSolveLimit : public testing::TestWithParam<LimitCase> {};

// CG does not converge on this non-symmetric matrix at all; the others need
// more than five iterations for dimension 20.
TEST_P(HiprecSolveLimit, ReportsMaxiterPlusOneAfterTheTimeLine)
{
    const std::string method = GetParam().method;
    const ProgramResult r = solve({"-m", method, "-x", "5", "20"});
    ASSERT_EQ(r.exit_status, 0);
    const std::vector<std::string> lines = lines_of(r.out);
    // The fourth line, compared with the three of a converged run, is the message about the limit.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    // Running out of iterations is reported as the limit plus one: -x 5 gives 6.
    EXPECT_EQ(lines[1], method + ": #iters = 6");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), " sec");
    EXPECT_EQ(lines[3], method + ": reached to the maximum iteration count");
}

INSTANTIATE_TEST_SUITE_P(Methods, HiprecSolveLimit,
                         testing::Values(LimitCase{"BiCG"}, LimitCase{"CG"}, LimitCase{"CGNR"}),
                         [](const auto &info) { return std::string(info.param.method); });

TEST(HiprecSolve, LastMethodOptionWins)
{
    // On its own, "-m cg" is an error (see MethodInLowerCase). Here it does no harm, which shows
    // that the name is checked after the options have been read, not as each one comes up.
    const ProgramResult r = solve({"-m", "cg", "-m", "CGNR", "5"});
    ASSERT_EQ(r.exit_status, 0);
    EXPECT_GE(iterations_of(r.out, "CGNR"), 1);
}

TEST(HiprecSolve, MaxiterZeroRunsNoIteration)
{
    const ProgramResult r = solve({"-x", "0", "-v", "5"});
    ASSERT_EQ(r.exit_status, 0);
    // The count line contains "#iters = " and not "iter: ", so this search finds trace lines
    // alone, although -v is on.
    EXPECT_EQ(r.out.find("iter: "), std::string::npos);
    // The limit plus one again, 0 + 1, and not one iteration done; the message checked next tells
    // the two apart.
    EXPECT_EQ(iterations_of(r.out, "BiCG"), 1);
    EXPECT_NE(r.out.find("BiCG: reached to the maximum iteration count\n"), std::string::npos);
}

struct OptionErrorCase {
    const char *name;
    std::vector<std::string> args;
    std::string out;
    // Makes gtest show the case name in its reports instead of a dump of the object's bytes.
    friend void PrintTo(const OptionErrorCase &c, std::ostream *os) { *os << c.name; }
};

const std::string kUsage =
    "Usage: " HIPREC_SOLVE " [-g gamma] [-m method] [-p precision] [-x maxiter] [-v] dimension\n"
    "Method: BiCG, CG, CGNR\n";
const std::string kPrecisionRange = "precision must be from 1 to 16777216 bits\n";

class HiprecSolveOptionError : public testing::TestWithParam<OptionErrorCase> {};

TEST_P(HiprecSolveOptionError, PrintsItsMessageAndExitsMinusOne)
{
    const ProgramResult r = solve(GetParam().args);
    // The shell-visible exit status keeps the low 8 bits, so -1 arrives as 255.
    EXPECT_EQ(r.exit_status, 255);
    // Comparing the full text also proves that nothing, such as the precision line, is printed
    // before the error.
    EXPECT_EQ(r.out, GetParam().out);
}

// "--" ends the options, so that -7 is read as the dimension. A maxiter of 2147483647 is refused
// because the limit plus one would not fit an int. 715827884 is one above the largest dimension,
// while 715827883 passes that check and is stopped by the memory check instead. The 20-digit
// dimension exceeds 64 bits and still has to get the upper-limit message, whereas "ten" gets the
// lower-limit one.
INSTANTIATE_TEST_SUITE_P(
    Cases, HiprecSolveOptionError,
    testing::Values(
        OptionErrorCase{"NoDimension", {}, kUsage},
        OptionErrorCase{"OptionsButNoDimension", {"-m", "CG", "-v"}, kUsage},
        OptionErrorCase{"UnknownOption", {"-q", "5"}, kUsage},
        OptionErrorCase{"MissingOptionValue", {"5", "-m"}, kUsage},
        OptionErrorCase{"GammaNotANumber", {"-g", "abc", "5"}, kUsage},
        OptionErrorCase{"GammaInfinite", {"-g", "inf", "5"}, kUsage},
        OptionErrorCase{"MaxiterNegative", {"-x", "-1", "5"}, kUsage},
        OptionErrorCase{"MaxiterTooLarge", {"-x", "2147483647", "5"}, kUsage},
        OptionErrorCase{"MethodInLowerCase", {"-m", "cg", "5"}, "unknown method: cg\n"},
        OptionErrorCase{"MethodUnknown", {"-m", "GMRES", "5"}, "unknown method: GMRES\n"},
        OptionErrorCase{"DimensionTwo", {"2"}, "dimension must be >= 3\n"},
        OptionErrorCase{"DimensionNegative", {"-p", "64", "--", "-7"}, "dimension must be >= 3\n"},
        OptionErrorCase{"DimensionNotANumber", {"ten"}, "dimension must be >= 3\n"},
        OptionErrorCase{
            "DimensionOverflowsTheEntryCount", {"715827884"}, "dimension must be <= 715827883\n"},
        OptionErrorCase{
            "DimensionHuge", {"99999999999999999999"}, "dimension must be <= 715827883\n"},
        OptionErrorCase{"DimensionBeyondMemory",
                        {"-p", "16777216", "715827883"},
                        "dimension 715827883 needs more memory than this machine has at "
                        "16777216 bits\n"},
        OptionErrorCase{"PrecisionZero", {"-p", "0", "5"}, kPrecisionRange},
        OptionErrorCase{"PrecisionNegative", {"-p", "-64", "5"}, kPrecisionRange},
        OptionErrorCase{"PrecisionAbsurd", {"-p", "1000000000000", "5"}, kPrecisionRange},
        OptionErrorCase{"PrecisionNotANumber", {"-p", "many", "5"}, kPrecisionRange}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
