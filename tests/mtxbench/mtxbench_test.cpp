// mtxbench end to end: its output lines, the right-hand sides, LIS options
// after the file name, and the usage and file errors.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

// The path is only joined, never checked: matrix("LFAT5.mtx") gives the folder, a slash and the
// name, and matrix("bad") names a subfolder. Tests that use it call REQUIRE_MATRICES first, so an
// absent folder fails with one clear message.
std::string matrix(const std::string &name)
{
    return std::string(VELM_MATRIX_DIR) + "/" + name;
}

// This is a macro because ASSERT_TRUE returns from the function it stands in. Expanded in a test
// body it ends the test, whereas inside a helper function it would end only the helper.
#define REQUIRE_MATRICES()                                                                         \
    ASSERT_TRUE(std::filesystem::is_directory(VELM_MATRIX_DIR))                                    \
        << "no Matrix Market folder at " << VELM_MATRIX_DIR

ProgramResult mtxbench(const std::vector<std::string> &args)
{
    return run_program(MTXBENCH_PATH, args);
}

// The four lines of -v, parsed.
struct report {
    // The value -1 marks a field that has not been filled in, since none of these figures can be
    // negative in a real report.
    double seconds = -1, residual = -1, mflop = -1, mflops = -1;
    int iterations = -1;
};

// Returns false and leaves r untouched when the text has another shape. A residual printed as nan
// or inf does not match the pattern either, so a diverged solve fails here, before any comparison
// of numbers.
bool parse_report(const std::string &out, report &r)
{
    // Static, so the expression is compiled once for all cases. The four lines must follow each
    // other in this order and the last must end the text. The rate depends on the timing, so only
    // its form is matched, and inf is accepted there.
    static const std::regex lines(
        "([0-9.]+) sec\n#iters = ([0-9]+)\n\\|\\|b-Ax\\|\\| = ([0-9.e+-]+)\n"
        "([0-9.]+) Mflop, ([0-9.]+|inf) Mflops\n$");
    std::smatch m;
    if (!std::regex_search(out, m, lines)) return false;
    r.seconds = std::stod(m[1]);
    r.iterations = std::stoi(m[2]);
    r.residual = std::stod(m[3]);
    r.mflop = std::stod(m[4]);
    return true;
}

// One command line and what it must print. The words are passed as before, file name, after, so
// {"-v"}, 494_bus.mtx and {"--", "-i", "cg"} become "-v <path> --  -i cg".
struct run_case {
    const char *label;
    const char *file;
    std::vector<std::string> before; // options before the file name
    std::vector<std::string> after;  // words after it
    int rows, cols, entries;
    // Must agree with the presence of "-v" in before, because it decides whether a report is
    // expected after the matrix line.
    bool verbose;
    // Quiet cases put 0 here, and the test returns before reading it.
    double residual_below; // with -v
    // The default lets most cases leave the count out, as it varies with solver and
    // preconditioner. The case with -maxiter 5 fixes it at 5 and allows a residual of up to 10,
    // because so few steps need not converge.
    int iterations = -1;   // with -v, when fixed
    // GoogleTest finds this by argument-dependent lookup and shows the label instead of the raw
    // bytes of the struct.
    friend void PrintTo(const run_case &c, std::ostream *os) { *os << c.label; }
};

class Runs : public testing::TestWithParam<run_case> {};

TEST_P(Runs, PrintTheMatrixLineAndWithVTheReport)
{
    REQUIRE_MATRICES();
    const run_case &c = GetParam();
    std::vector<std::string> args = c.before;
    args.push_back(matrix(c.file));
    args.insert(args.end(), c.after.begin(), c.after.end());
    const ProgramResult r = mtxbench(args);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    char line[512];
    // The program prints the path as it was given, so the expected line is built from the same
    // matrix() result that went into the arguments.
    std::snprintf(line, sizeof line, "%s: %d x %d matrix (%d elements)\n", matrix(c.file).c_str(),
                  c.rows, c.cols, c.entries);
    // This has to be an ASSERT: the substr call below that skips the line throws when the output
    // is shorter than the line. The call here is harmless on short output, as its length is
    // clamped.
    ASSERT_EQ(r.out.substr(0, std::string(line).size()), line);
    if (!c.verbose) {
        EXPECT_EQ(r.out, line);
        return;
    }
    report rep;
    ASSERT_TRUE(parse_report(r.out.substr(std::string(line).size()), rep)) << r.out;
    EXPECT_LE(rep.residual, c.residual_below);
    EXPECT_GE(rep.seconds, 0.0);
    if (c.iterations >= 0) {
        EXPECT_EQ(rep.iterations, c.iterations);
    }
    // Held as double so that the operation count below is not computed in int.
    const double n = c.cols, nnz = c.entries;
    // The count is 2*nnz + 12*n + 3 per iteration plus 4*n once, in units of 2^20. For 494_bus
    // with 5 iterations: 5 * (3332 + 5928 + 3) + 1976 = 48291, which gives about 0.046054. The
    // tolerance leaves room for the rounding of the printed figure.
    EXPECT_NEAR(rep.mflop, (rep.iterations * (2 * nnz + 12 * n + 3) + 4 * n) / 1048576.0, 1e-6);
}

// The label becomes the last part of the test name, so it must be unique within the suite and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Mtxbench, Runs,
    testing::Values(
        run_case{"lfat5_quiet", "LFAT5.mtx", {}, {}, 14, 14, 46, false, 0},
        run_case{"lfat5_verbose", "LFAT5.mtx", {"-v"}, {}, 14, 14, 46, true, 1e-12},
        run_case{"lfat5_cosine", "LFAT5.mtx", {"-C", "-v"}, {}, 14, 14, 46, true, 1e-12},
        run_case{"lfat5_cosine_quiet", "LFAT5.mtx", {"-C"}, {}, 14, 14, 46, false, 0},
        run_case{"bus_quiet", "494_bus.mtx", {}, {"--", "-i", "cg"}, 494, 494, 1666, false, 0},
        run_case{"bus_ilu",
                 "494_bus.mtx",
                 {"-v"},
                 {"--", "-i", "cg", "-p", "ilu", "-tol", "1e-10"},
                 494,
                 494,
                 1666,
                 true,
                 1e-10},
        run_case{"bus_cosine",
                 "494_bus.mtx",
                 {"-C", "-v"},
                 {"--", "-i", "bicgstab", "-p", "ilu", "-tol", "1e-10"},
                 494,
                 494,
                 1666,
                 true,
                 1e-10},
        run_case{"bus_saamg",
                 "494_bus.mtx",
                 {"-v"},
                 {"--", "-i", "cg", "-p", "saamg", "-tol", "1e-10"},
                 494,
                 494,
                 1666,
                 true,
                 1e-10},
        run_case{"bus_ric2s",
                 "494_bus.mtx",
                 {"-v"},
                 {"--", "-i", "cg", "-p", "ric2s", "-tol", "1e-10"},
                 494,
                 494,
                 1666,
                 true,
                 1e-10},
        run_case{"bus_hybrid",
                 "494_bus.mtx",
                 {"-v"},
                 {"--", "-i", "bicgstab", "-p", "hybrid", "-tol", "1e-10"},
                 494,
                 494,
                 1666,
                 true,
                 1e-10},
        run_case{"cage5_is",
                 "cage5.mtx",
                 {"-v"},
                 {"--", "-i", "bicgstab", "-p", "is"},
                 37,
                 37,
                 233,
                 true,
                 1e-12},
        run_case{"west0067_sai",
                 "west0067.mtx",
                 {"-v"},
                 {"--", "-i", "bicgstab", "-p", "sai", "-tol", "1e-10"},
                 67,
                 67,
                 294,
                 true,
                 1e-10},
        run_case{"lis_options_without_separator",
                 "494_bus.mtx",
                 {"-v"},
                 {"-i", "gmres", "-p", "ilu", "-restart", "100", "-tol", "1e-9"},
                 494,
                 494,
                 1666,
                 true,
                 1e-9},
        run_case{"lis_options_without_options_before",
                 "494_bus.mtx",
                 {},
                 {"-i", "cg"},
                 494,
                 494,
                 1666,
                 false,
                 0},
        run_case{"iteration_limit_reports_the_limit",
                 "494_bus.mtx",
                 {"-v"},
                 {"--", "-i", "cg", "-maxiter", "5"},
                 494,
                 494,
                 1666,
                 true,
                 10.0,
                 5}),
    [](const auto &info) { return std::string(info.param.label); });

// cos(pi/(n-1) * i) has no value for n = 1; the one unknown takes theta = 0.
TEST(Mtxbench, CosineRightHandSideOfOneUnknown)
{
    // mkdtemp replaces the six X characters in place, which is why dir is a modifiable string and
    // why path is built only after the call.
    std::string dir = (std::filesystem::temp_directory_path() / "mtxbench.XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/one.mtx";
    {
        // The inner block closes the stream, so the contents are flushed before the program opens
        // the file.
        std::ofstream f(path);
        f << "%%MatrixMarket matrix coordinate real general\n1 1 1\n1 1 2.0\n";
    }
    const ProgramResult r = mtxbench({"-C", "-v", path});
    // Removed before the checks, so that a failing ASSERT cannot leave the directory behind.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.exit_status, 0);
    report rep;
    // Skips the matrix line. Without any newline, npos + 1 wraps to 0 and the whole output is
    // searched.
    ASSERT_TRUE(parse_report(r.out.substr(r.out.find('\n') + 1), rep)) << r.out;
    EXPECT_EQ(rep.iterations, 1);
    // With theta = 0 the system is 2x = cos 0 = 1. Its solution 0.5 is exact in binary, so the
    // residual can be compared with zero without a tolerance.
    EXPECT_EQ(rep.residual, 0.0);
}

// A solve that did not succeed says why on standard error; when nothing was
// solved there is no report and the exit status is -1.
TEST(Mtxbench, FailedSolvesAreReported)
{
    REQUIRE_MATRICES();
    struct {
        std::vector<std::string> after;
        const char *err;
        // An exit status of -1 reaches the parent as 255, since only its low eight bits are kept.
        int exit_status;
    } cases[] = {
        {{"--", "-i", "lsqr"}, "mtxbench: no solve: illegal option, argument or size\n", 255},
        {{"--", "-i", "nosuch"}, "mtxbench: no solve: illegal option, argument or size\n", 255},
        {{"-p", "9"}, "mtxbench: no solve: illegal option, argument or size\n", 255},
        {{"-i", "cg", "-maxiter", "5"}, "mtxbench: the solve stopped at the iteration limit\n", 0},
    };
    for (const auto &c : cases) {
        // The -v is needed here: without it a missing report would say nothing about whether a
        // solve took place.
        std::vector<std::string> args{"-v", matrix("494_bus.mtx")};
        args.insert(args.end(), c.after.begin(), c.after.end());
        const ProgramResult r = mtxbench(args);
        EXPECT_EQ(r.exit_status, c.exit_status) << c.after.back();
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Checked in both directions: status 0 requires a report, and 255 forbids one. Stopping at
        // the iteration limit therefore counts as a solve with a warning.
        EXPECT_EQ(r.out.find("#iters") != std::string::npos, c.exit_status == 0) << r.out;
    }
}

// Starts with a blank because the program's path is put in front of it when the expected output is
// assembled.
const std::string usage_text = " [-C] [-v] filename.mtx [-- lis_options]\n"
                               "-C  defines RHS vector b based on cos(theta), 0 <= theta <= pi\n"
                               "-v  verbose mode\n";

struct error_case {
    const char *label;
    std::vector<std::string> args; // "@" + name: a file of the matrix folder
    const char *out;               // the whole of standard output, or the usage
    const char *err_contains;      // "": nothing on standard error
};

class Errors : public testing::TestWithParam<error_case> {};

TEST_P(Errors, ExitWithMinusOne)
{
    const error_case &c = GetParam();
    std::vector<std::string> args;
    for (const std::string &a : c.args) {
        if (a[0] == '@') {
            // Inside the loop, so cases that name no matrix file still run when the folder is
            // absent.
            REQUIRE_MATRICES();
            args.push_back(matrix(a.substr(1)));
        } else {
            args.push_back(a);
        }
    }
    const ProgramResult r = mtxbench(args);
    EXPECT_EQ(r.exit_status, 255);
    const std::string expected =
        std::string(c.out) == "usage" ? "Usage: " + std::string(MTXBENCH_PATH) + usage_text : c.out;
    EXPECT_EQ(r.out, expected);
    // An empty expectation needs its own branch, because find("") succeeds on any text and would
    // accept stray messages.
    if (*c.err_contains == '\0')
        EXPECT_EQ(r.err, "");
    else
        EXPECT_NE(r.err.find(c.err_contains), std::string::npos) << r.err;
}

// The unknown_option case passes a readable matrix, so the usage text can only be due to -x.
INSTANTIATE_TEST_SUITE_P(
    Mtxbench, Errors,
    testing::Values(
        error_case{"no_file_name", {}, "usage", ""},
        error_case{"only_options", {"-v", "-C"}, "usage", ""},
        error_case{"unknown_option", {"-x", "@LFAT5.mtx"}, "usage", ""},
        error_case{"missing_file",
                   {"/nonexistent/matrix.mtx"},
                   "",
                   "/nonexistent/matrix.mtx: No such file or directory"},
        error_case{"truncated_file", {"@bad/truncated.mtx"}, "", "Error: mm_read"},
        error_case{"index_out_of_range", {"@bad/row_out_of_range.mtx"}, "", "Error: mm_read_crs"},
        error_case{"huge_dimensions", {"@bad/huge_dimensions.mtx"}, "", "Error: mm_read_header"},
        error_case{"complex_field", {"@onec.mtx"}, "", "header->field != mm_real"},
        error_case{"array_format", {"@fullrsa.mtx"}, "", "header->format != mm_coordinate"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(Mtxbench, EveryBadFileIsRefused)
{
    REQUIRE_MATRICES();
    // The folder is listed at run time, so a bad file added there is covered without a change to
    // this test.
    for (const auto &item : std::filesystem::directory_iterator(matrix("bad"))) {
        const ProgramResult r = mtxbench({"-v", item.path().string()});
        EXPECT_EQ(r.exit_status, 255) << item.path();
        EXPECT_NE(r.err, "") << item.path();
    }
}

} // namespace
