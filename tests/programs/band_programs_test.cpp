// bandclient and bandcheck end to end against bandstore: the band layout
// they send, their output lines and the residuals and estimates they print.
#include <cmath>
#include <cstdio>
#include <fstream>

#include <unistd.h>

#include "program_fixture.h"

namespace {

using namespace progtest;

// The process id in the name keeps test processes that run at the same time from overwriting each
// other's files. The caller writes the file and removes it.
std::string temp_file(const std::string &stem)
{
    return testing::TempDir() + "velm_" + stem + "_" + std::to_string(getpid()) + ".mtx";
}

// Fixture for the tests that need the band module. SetUp tries the module once, so a server
// without it gives skipped tests instead of failures in every body.
class BandClient : public ProgramsOnServer {
protected:
    void SetUp() override
    {
        ProgramsOnServer::SetUp();
        // A 2 x 2 identity is enough to try band(). If the call fails, probe is never assigned,
        // and has() below tells the two cases apart. The base SetUp must come first, since exec
        // needs its server.
        exec({"probe = band(sparse({1, 2}, {1, 2}, {1.0, 1.0}, 2, 2))"});
        if (!has("probe")) GTEST_SKIP() << "the band module is not loaded on this server";
    }
    ProgramResult client(const std::vector<std::string> &args) { return run(BANDCLIENT, args); }

    // b = A times the ones, so the solution is the ones.
    void expect_ones(const std::string &x, size_t n)
    {
        // The size is asserted before the loop because an empty vector would otherwise pass. A
        // failed ASSERT leaves this helper only; the calling test goes on.
        const std::vector<double> v = get_doubles(x);
        ASSERT_EQ(v.size(), n) << x;
        for (double e : v) EXPECT_NEAR(e, 1.0, 1e-6) << x;
    }
};

TEST_F(BandClient, SolvesAndPrintsTheBandLines)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    const ProgramResult r = client({path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], path + ": 14 x 14 matrix");
    // lda is lower + upper + 1 = 5 + 5 + 1 = 11, and the array takes lda x n doubles: 11 x 14 x 8
    // = 1232 bytes.
    EXPECT_EQ(lines[1], "band width = 11 (lower = 5, upper = 5, lda = 11, 1232 bytes)");
    EXPECT_TRUE(is_time_line(lines[2])) << lines[2];
    EXPECT_LT(residual_of(r.out, 0), 1e-6) << r.out;
    EXPECT_EQ(r.err, "");
    expect_ones("x0", 14);
    // Row sums, summed in the band's order.
    const std::vector<double> b = get_doubles("b0"), sums = row_sums_of(path);
    ASSERT_EQ(b.size(), sums.size());
    // Adding a row in another order can round differently, so the comparison is relative to the
    // sum instead of exact.
    for (size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(b[i], sums[i], 1e-9 * std::fabs(sums[i]));
}

TEST_F(BandClient, TridiagonalFileAndSeveralRightHandSides)
{
    const std::string path = temp_file("band_laplacian");
    write_laplacian(path, 30);
    const ProgramResult r = client({"-r", "2", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    // Matrix, band and time lines, then one residual line for each of the two right-hand sides.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    // 1 + 1 + 1 = 3 rows of 30 doubles: 3 x 30 x 8 = 720 bytes.
    EXPECT_EQ(lines[1], "band width = 3 (lower = 1, upper = 1, lda = 3, 720 bytes)");
    EXPECT_EQ(residual_lines(r.out), 2);
    EXPECT_LT(residual_of(r.out, 1), 1e-10) << r.out;
    EXPECT_EQ(get_doubles("b0"), get_doubles("b1"));
    expect_ones("x0", 30);
    expect_ones("x1", 30);
    std::remove(path.c_str());
}

TEST_F(BandClient, MatrixOfRightHandSides)
{
    REQUIRE_MATRIX(path, "west0067.mtx");
    const ProgramResult r = client({"-m", "-r", "2", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(residual_lines(r.out), 2) << r.out;
    EXPECT_LT(residual_of(r.out, 0), 1e-9) << r.out;
    EXPECT_LT(residual_of(r.out, 1), 1e-9) << r.out;
    const std::vector<double> b = get_doubles("b");
    // Two columns of 67 rows arrive as one array, column after column, so the halves compared
    // below are the two right-hand sides and must be equal.
    ASSERT_EQ(b.size(), 134u);
    EXPECT_EQ(std::vector<double>(b.begin(), b.begin() + 67),
              std::vector<double>(b.begin() + 67, b.end()));
    // With -m the right-hand sides go out as the single variable b; the numbered ones must not
    // appear as well.
    EXPECT_FALSE(has("b0"));
    expect_ones("x", 134);
}

// Taller than the threaded BLAS product could take when it built b (the
// program died before it connected), under the default thread count.
TEST_F(BandClient, TwoMillionRowDiagonal)
{
    constexpr int n = 2000000;
    const std::string path = temp_file("band_diagonal");
    {
        std::FILE *f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        // Each %% in the format prints one percent sign, so four give the two that the Matrix
        // Market banner starts with.
        std::fprintf(f, "%%%%MatrixMarket matrix coordinate real general\n%d %d %d\n", n, n, n);
        // The diagonal cycles through 2, 3, 1, so a shifted or misplaced row shows up in b.
        for (int i = 1; i <= n; ++i) std::fprintf(f, "%d %d %d\n", i, i, 1 + i % 3);
        std::fclose(f);
    }
    const ProgramResult r = client({path});
    // Removed before the first assertion on the run, so a failure does not leave the large file
    // behind.
    std::remove(path.c_str());
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_LT(residual_of(r.out, 0), 1e-9) << r.out;
    const std::vector<double> b = get_doubles("b0");
    ASSERT_EQ(b.size(), size_t(n));
    int wrong = 0;
    // i counts from 0 and the file's rows from 1, hence i + 1: b[0] is 1 + 1 % 3 = 2. With one
    // entry per row there is no rounding, and exact comparison holds. Mismatches are counted so
    // that a bad b gives one failure, not up to two million.
    for (int i = 0; i < n; ++i) wrong += b[size_t(i)] != 1 + (i + 1) % 3;
    EXPECT_EQ(wrong, 0);
    expect_ones("x0", n);
}

// -c names the matrix CRS(A) in the solves only; the residual statements keep
// the band A. The first iterative solver in load order takes the Laplacian.
TEST_F(BandClient, CrsOptionNamesTheSolveOperandOnly)
{
    const std::string path = temp_file("band_crs");
    write_laplacian(path, 20);
    const ProgramResult r = client({"-c", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::string out = server_.out();
    // The search includes the opening quote, so it matches from the start of the statement. x0 is
    // set to 0 ahead of the solve, which is how a failed solve can be told from an old solution.
    EXPECT_NE(out.find("\"x0 = 0; x0 = CRS(A) \\ b0\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"d = b0 - A * x0\""), std::string::npos);
    EXPECT_LT(residual_of(r.out, 0), 1e-8) << r.out;
    expect_ones("x0", 20);
    std::remove(path.c_str());
}

// A singular matrix: the LU solve fails, no solution comes back, and the
// residual is not printed as a number.
TEST_F(BandClient, FailedSolvePrintsNan)
{
    const std::string path = temp_file("band_singular");
    // Row 2 has no entry, which makes the matrix singular. The temporary stream is closed at the
    // end of this statement, so the file is complete before the client reads it.
    std::ofstream(path) << "%%MatrixMarket matrix coordinate real general\n2 2 1\n1 1 1.0\n";
    // Plants a tiny norm and a zero d on the server: a program that printed whatever norm it found
    // there would report a convincing 1e-20 instead of nan.
    exec({"norm = 1.0e-20", "d = zeros(2, 1)"});
    const ProgramResult r = client({path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_TRUE(holds_reset("x0"));
    EXPECT_EQ(lines_of(r.out).back(), "||b-Ax|| = nan (0)");
    // With -m the solution array still holds the ones b was made from.
    const ProgramResult m = client({"-m", "-r", "2", path});
    ASSERT_EQ(m.exit_status, 0) << m.out << m.err;
    EXPECT_TRUE(holds_reset("x"));
    const auto lines = lines_of(m.out);
    ASSERT_EQ(lines.size(), 5u) << m.out;
    EXPECT_EQ(lines[3], "||b-Ax|| = nan (0)");
    EXPECT_EQ(lines[4], "||b-Ax|| = nan (1)");
    std::remove(path.c_str());
}

class BandClientCommandLine : public testing::TestWithParam<RefusedCommandLine> {};

TEST_P(BandClientCommandLine, RefusedBeforeConnecting)
{
    expect_refused_before_connecting(BANDCLIENT, "[-c] [-m] [-r nrhs] filename.mtx", GetParam());
}

// The unknown option -b is one that crsclient takes and bandclient does not. The labels become
// test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Options, BandClientCommandLine,
    testing::Values(RefusedCommandLine{"no_file", {}, "usage"},
                    RefusedCommandLine{"unknown", {"-b", "a.mtx"}, "usage"},
                    RefusedCommandLine{"missing_count", {"-m", "-r"}, "usage"},
                    RefusedCommandLine{"count_not_a_number", {"-r", "1x", "a.mtx"}, "usage"},
                    RefusedCommandLine{
                        "zero_count", {"-r", "0", "no_such.mtx"}, "Error: nrhs <= 0\n"}),
    [](const auto &info) { return std::string(info.param.label); });

// Derives from BandClient for its SetUp, which skips these tests too when the band module is
// missing.
class BandCheck : public BandClient {};

// Entry (i, j) is ku+i-j+1: diagonal 2, super-diagonal 1, sub-diagonal 3.
TEST_F(BandCheck, TridiagonalOfFour)
{
    const ProgramResult r = run(BANDCHECK, {"4", "1", "1"});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // 1-norm condition number: ||A||_1 = 6, ||A^-1||_1 = 52/11.
    EXPECT_EQ(lines[0], "an estimate for the condition number of A = 2.836364e+01");
    EXPECT_TRUE(is_time_line(lines[1], " sec.")) << lines[1];
    EXPECT_NE(server_.out().find("\"prefer bandstore\""), std::string::npos);

    // The server converts the band matrix to CRS so that get_crs can fetch it and single entries
    // can be checked.
    exec({"Ac = CRS(A)"});
    const crs_matrix A = get_crs("Ac");
    ASSERT_EQ(A.rows, 4);
    ASSERT_EQ(A.cols, 4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // With ku = 1, entry (1, 0) is 1 + 1 - 0 + 1 = 3 and (0, 1) is 1 + 0 - 1 + 1 = 1.
            // Outside the band at() must give 0.
            const double expected = i == j ? 2 : j == i + 1 ? 1 : i == j + 1 ? 3 : 0;
            EXPECT_EQ(A.at(i, j), expected) << i << "," << j;
        }
}

// With kl = ku = 0 the entry formula gives 0 + i - i + 1 = 1 on the diagonal, so A is the identity
// and its condition number is exactly 1.
TEST_F(BandCheck, DiagonalMatrixIsPerfectlyConditioned)
{
    const ProgramResult r = run(BANDCHECK, {"50", "0", "0"});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(lines_of(r.out)[0], "an estimate for the condition number of A = 1.000000e+00");
}

TEST(BandCheckAlone, ArgumentsAreCheckedBeforeConnecting)
{
    no_server_home();
    const std::string usage = std::string("Usage: ") + BANDCHECK + " [n] [kl] [ku]\n";
    const std::string range = "Error: n must be positive, kl and ku from 0 to n-1\n";
    // A wrong number of arguments gives the usage line, a bad value the range line. For n = 4 the
    // largest ku is 3, so 4 is just out of range; a word in place of n also counts as out of
    // range. Both messages go to standard output.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {{{}, usage},
                 {{"4", "1"}, usage},
                 {{"4", "1", "1", "1"}, usage},
                 {{"0", "0", "0"}, range},
                 {{"4", "-1", "1"}, range},
                 {{"4", "1", "4"}, range},
                 {{"four", "1", "1"}, range}};
    for (const auto &c : cases) {
        const ProgramResult r = run_program(BANDCHECK, c.args);
        EXPECT_EQ(r.exit_status, 255) << c.out;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(BandCheckAlone, NoServerGivesTheLibrarysErrorAndAFailure)
{
    no_server_home();
    const ProgramResult r = run_program(BANDCHECK, {"4", "1", "1"});
    // The arguments are valid, so the program gets as far as connecting. Status 1 sets this
    // failure apart from the 255 of refused arguments.
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is the server running?"), std::string::npos) << r.err;
}

} // namespace
