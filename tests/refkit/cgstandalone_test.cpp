// cgstandalone on real Matrix Market files: its output lines, option errors
// and the files it must refuse.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

// Runs the program with chosen arguments and judges it by its exit status, standard output and
// standard error. The output of a run that solves goes through parse_run, which splits it into a
// RunOutput for the tests to compare; refused runs are checked on the raw text. Tests that read
// from the Matrix Market folder begin with REQUIRE_MATRICES, while the option-error,
// single-unknown and missing-file tests do without it.
constexpr int kFailureExit = 255; // exit(-1)

fs::path matrix_dir()
{
    return VELM_MATRIX_DIR;
}

// A macro, not a function: a failing ASSERT_TRUE returns only from the function it stands in, so
// it has to expand in the test body to end the test. A missing folder is therefore a failure, not
// a skip.
#define REQUIRE_MATRICES()                                                                         \
    ASSERT_TRUE(fs::is_directory(matrix_dir())) << "no Matrix Market folder at " << matrix_dir()

ProgramResult cgstandalone(std::vector<std::string> args)
{
    return run_program(CGSTANDALONE_PATH, args);
}

// The same string is passed as the argument and, in the solve cases, expected at the start of the
// matrix line, so the two cannot differ in spelling.
std::string matrix(const std::string &name)
{
    return (matrix_dir() / name).string();
}

// The output of a run that read its matrix: matrix line, optional trace,
// time line, residual line.
struct RunOutput {
    std::string matrix_line;
    std::vector<int> traced_iterations;
    double residual = -1.0;
};

// Returns true only when the whole output fits the pattern; on a mismatch parsed is left as it
// was. Iterations are appended, so each call needs a fresh RunOutput.
bool parse_run(const std::string &out, RunOutput &parsed)
{
    // Group 1 is the matrix line, group 2 the trace lines as one string, group 3 the residual. A
    // repeated capture group would keep only its last match, so the iteration numbers are picked
    // out of group 2 in a second pass.
    static const std::regex whole(
        R"(([^\n]*\n)((?:iter: +\d+  residual = [^\n]+\n)*) *\d+\.\d{6} sec\.\n)"
        R"(\|\|b-Ax\|\| = ([-+0-9.e]+|nan|-nan|inf)\n)");
    std::smatch m;
    if (!std::regex_match(out, m, whole)) return false;
    parsed.matrix_line = m[1];
    // A named copy, because the iterators below point into the string they search; a temporary
    // would leave them dangling.
    const std::string trace = m[2];
    static const std::regex iter_line(R"(iter: +(\d+)  residual)");
    for (std::sregex_iterator it(trace.begin(), trace.end(), iter_line), end; it != end; ++it)
        parsed.traced_iterations.push_back(std::stoi((*it)[1]));
    // stod reads nan and inf as well, so a run without a finite residual still parses. A nan then
    // fails EXPECT_LT, since comparisons with nan are false.
    parsed.residual = std::stod(m[3]);
    return true;
}

// Expected on standard error, while the exit status stays 0 and standard output keeps its usual
// form.
const std::string kAbortLine = "Error: too many iterations (abort)\n";

} // namespace

struct SolveCase {
    const char *file;
    std::vector<std::string> options;
    const char *matrix_line_tail; // after "<path>: "
    // Becomes the end of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char *name;
};

class CgstandaloneSolves : public testing::TestWithParam<SolveCase> {};

TEST_P(CgstandaloneSolves, ConvergesAndReportsTimeAndResidual)
{
    REQUIRE_MATRICES();
    const SolveCase &c = GetParam();
    std::vector<std::string> args = c.options;
    args.push_back(matrix(c.file));
    const ProgramResult r = cgstandalone(args);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    RunOutput out;
    ASSERT_TRUE(parse_run(r.out, out)) << r.out;
    EXPECT_EQ(out.matrix_line, matrix(c.file) + ": " + c.matrix_line_tail);
    // Without -v no trace line may appear, not even with three right-hand sides.
    EXPECT_TRUE(out.traced_iterations.empty());
    EXPECT_LT(out.residual, 1e-6);
}

// Each case sets -X well above the order of its matrix: the default limit is the order, and LFAT5
// does not converge within its 14 steps.
INSTANTIATE_TEST_SUITE_P(
    Files, CgstandaloneSolves,
    testing::Values(
        SolveCase{"LFAT5.mtx", {"-X", "1000"}, "14 x 14 matrix (46 elements)\n", "LFAT5"},
        SolveCase{"494_bus.mtx", {"-X", "20000"}, "494 x 494 matrix (1666 elements)\n", "bus494"},
        SolveCase{"494_bus.mtx",
                  {"-C", "-X", "20000"},
                  "494 x 494 matrix (1666 elements)\n",
                  "bus494_cosine"},
        SolveCase{"LFAT5.mtx",
                  {"-r", "3", "-X", "1000"},
                  "14 x 14 matrix (46 elements)\n",
                  "LFAT5_three_rhs"}),
    [](const testing::TestParamInfo<SolveCase> &info) { return std::string(info.param.name); });

TEST(Cgstandalone, DefaultLimitIsTheOrderAndNonConvergenceStillExitsZero)
{
    REQUIRE_MATRICES();
    // LFAT5 is too ill-conditioned for 14 unpreconditioned steps to 1e-12.
    const ProgramResult r = cgstandalone({"-v", matrix("LFAT5.mtx")});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, kAbortLine);
    RunOutput out;
    ASSERT_TRUE(parse_run(r.out, out)) << r.out;
    // The trace must be 1 to 14 without a gap: it ends where the default limit stops the run.
    std::vector<int> expected(14);
    for (int k = 0; k < 14; ++k) expected[k] = k + 1;
    EXPECT_EQ(out.traced_iterations, expected);
}

TEST(Cgstandalone, TraceShowsEveryIterationUpToConvergence)
{
    REQUIRE_MATRICES();
    const ProgramResult r = cgstandalone({"-v", "-X", "1000", matrix("LFAT5.mtx")});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    RunOutput out;
    ASSERT_TRUE(parse_run(r.out, out)) << r.out;
    ASSERT_FALSE(out.traced_iterations.empty());
    for (size_t k = 0; k < out.traced_iterations.size(); ++k)
        EXPECT_EQ(out.traced_iterations[k], static_cast<int>(k) + 1);
    // Fewer lines than the limit means that the run ended by converging and not because -X ran
    // out.
    EXPECT_LT(out.traced_iterations.size(), 1000u);
}

// The run with one right-hand side is the reference: if it traces 1 to k, the other must trace 1
// to k three times over. A solve that started from the previous solution would have little left to
// do and would break the repetition.
TEST(Cgstandalone, SeveralRightHandSidesEachStartFromZeroAndOnlyTheFirstIsReported)
{
    REQUIRE_MATRICES();
    const ProgramResult one = cgstandalone({"-v", "-X", "1000", matrix("LFAT5.mtx")});
    const ProgramResult three = cgstandalone({"-v", "-r", "3", "-X", "1000", matrix("LFAT5.mtx")});
    RunOutput a, b;
    ASSERT_TRUE(parse_run(one.out, a)) << one.out;
    ASSERT_TRUE(parse_run(three.out, b)) << three.out;
    // Three identical solves: the same trace three times, one residual line.
    std::vector<int> thrice;
    for (int k = 0; k < 3; ++k)
        thrice.insert(thrice.end(), a.traced_iterations.begin(), a.traced_iterations.end());
    EXPECT_EQ(b.traced_iterations, thrice);
    EXPECT_EQ(b.residual, a.residual);
}

TEST(Cgstandalone, StopsAtTheFirstRightHandSideThatDoesNotConverge)
{
    REQUIRE_MATRICES();
    const ProgramResult r = cgstandalone({"-v", "-r", "3", "-X", "2", matrix("494_bus.mtx")});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, kAbortLine);
    RunOutput out;
    ASSERT_TRUE(parse_run(r.out, out)) << r.out;
    // Going on to the second right-hand side would give 1, 2, 1, 2 instead.
    EXPECT_EQ(out.traced_iterations, (std::vector<int>{1, 2}));
}

struct OptionErrorCase {
    std::vector<std::string> args;
    const char *out; // "%s" stands for the program path
    const char *name;
};

class CgstandaloneOptionErrors : public testing::TestWithParam<OptionErrorCase> {};

// The file named is never opened: the errors come before any reading.
TEST_P(CgstandaloneOptionErrors, PrintLineOnStdoutAndExitMinusOne)
{
    const OptionErrorCase &c = GetParam();
    const ProgramResult r = cgstandalone(c.args);
    // A copy that can be changed. Only the first %s is replaced; the "Error:" lines hold none and
    // are compared as they stand.
    std::string expected = c.out;
    if (const size_t at = expected.find("%s"); at != std::string::npos)
        expected.replace(at, 2, CGSTANDALONE_PATH);
    // Only the low eight bits of an exit status reach the parent process, so -1 arrives as 255.
    EXPECT_EQ(r.exit_status, kFailureExit);
    EXPECT_EQ(r.out, expected);
    // Option errors go to standard output, unlike the message for a missing file, which goes to
    // standard error.
    EXPECT_EQ(r.err, "");
}

const char *const kUsage = "Usage: %s [-v] [-C] [-r nrhs] [-X maxiter] filename.mtx\n";

// A count that is not a number gets the same message as 0, and an option left without its value
// gets the usage line even when a file was named before it.
INSTANTIATE_TEST_SUITE_P(
    Table, CgstandaloneOptionErrors,
    testing::Values(
        OptionErrorCase{{}, kUsage, "no_arguments"},
        OptionErrorCase{{"-v", "-C"}, kUsage, "no_file"},
        OptionErrorCase{{"-q", "/nonexistent/m.mtx"}, kUsage, "unknown_option"},
        OptionErrorCase{{"/nonexistent/m.mtx", "-r"}, kUsage, "missing_rhs_count_after_file"},
        OptionErrorCase{{"-r"}, kUsage, "missing_rhs_count"},
        OptionErrorCase{{"-r", "0", "/nonexistent/m.mtx"}, "Error: nrhs <= 0\n", "rhs_zero"},
        OptionErrorCase{{"-r", "-2", "/nonexistent/m.mtx"}, "Error: nrhs <= 0\n", "rhs_negative"},
        OptionErrorCase{
            {"-r", "x", "/nonexistent/m.mtx"}, "Error: nrhs <= 0\n", "rhs_not_a_number"},
        OptionErrorCase{{"-X", "0", "/nonexistent/m.mtx"}, "Error: maxiter <= 0\n", "maxiter_zero"},
        OptionErrorCase{
            {"-X", "-5", "/nonexistent/m.mtx"}, "Error: maxiter <= 0\n", "maxiter_negative"}),
    [](const testing::TestParamInfo<OptionErrorCase> &info) {
        return std::string(info.param.name);
    });

TEST(Cgstandalone, CosineRightHandSideOfASingleUnknownIsOne)
{
    // The process id keeps test processes that run at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("cgstandalone_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "one.mtx").string();
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program reads it.
    std::ofstream(path) << "%%MatrixMarket matrix coordinate real general\n1 1 1\n1 1 4.0\n";
    const ProgramResult r = cgstandalone({"-C", "-v", path});
    // Removed before the checks, so that a failing ASSERT_TRUE cannot leave the folder behind.
    fs::remove_all(dir);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.err, "");
    RunOutput out;
    ASSERT_TRUE(parse_run(r.out, out)) << r.out;
    // With the matrix [4] and right-hand side 1, the first step length is 1/4, which a double
    // holds exactly; one iteration is enough and 1 - 4 * 0.25 is exactly 0.
    EXPECT_EQ(out.traced_iterations, (std::vector<int>{1}));
    EXPECT_EQ(out.residual, 0.0); // x = 1/4 exactly
}

TEST(Cgstandalone, MissingFileIsReportedWithTheSystemError)
{
    const std::string path =
        (fs::temp_directory_path() / "cgstandalone_no_such_dir/m.mtx").string();
    const ProgramResult r = cgstandalone({path});
    EXPECT_EQ(r.exit_status, kFailureExit);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, path + ": No such file or directory\n");
}

class CgstandaloneRefusedFiles : public testing::TestWithParam<const char *> {};

TEST_P(CgstandaloneRefusedFiles, ExitMinusOneWithoutSolving)
{
    REQUIRE_MATRICES();
    const ProgramResult r = cgstandalone({matrix(GetParam())});
    EXPECT_EQ(r.exit_status, kFailureExit);
    EXPECT_NE(r.err, "");
    // "sec." belongs to the time line, so its absence shows that no solve was reported. Other text
    // on standard output is allowed, and the message on standard error may have any wording.
    EXPECT_EQ(r.out.find("sec."), std::string::npos) << r.out;
}

// Malformed files, files the reader cannot turn into a real matrix, and a
// matrix that is not square.
INSTANTIATE_TEST_SUITE_P(Files, CgstandaloneRefusedFiles,
                         testing::Values("bad/truncated.mtx", "bad/mangle1.mtx",
                                         "bad/bad_value.mtx", "bad/row_out_of_range.mtx",
                                         "bad/huge_dimensions.mtx", "complex.mtx", "arrow.mtx",
                                         "empty.mtx"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // The stem drops folder and extension: bad/mangle1.mtx becomes
                             // mangle1. Two files with the same stem in different folders would
                             // clash, as test names must be unique.
                             std::string name = fs::path(info.param).stem().string();
                             // The cast is needed because isalnum is undefined for negative
                             // values, which a plain char can hold.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
