// crsclient end to end: output lines, what it leaves on the server, the
// right-hand-side options and the residuals it reports.
#include <cmath>
#include <limits>

#include <unistd.h>

#include "client_program.h"
#include "program_fixture.h"

namespace {

using namespace progtest;

// The server variable a program leaves for right-hand side k ("x0", "b2").
std::string numbered(char prefix, int k)
{
    std::string name(1, prefix);
    name += std::to_string(k);
    return name;
}

class CrsClient : public ProgramsOnServer {
protected:
    ProgramResult client(const std::vector<std::string> &args) { return run(CRSCLIENT, args); }

    // The server's residual for right-hand side k must be small for the
    // solver that answered: relative to ||b||, as the modules' tolerances are.
    void expect_solved(const ProgramResult &r, const std::string &path,
                       const std::vector<double> &b, int k, const std::string &x)
    {
        EXPECT_LT(residual_of(r.out, k), 1e-9 * norm(b)) << r.out;
        EXPECT_LT(relative_residual(path, b, get_doubles(x)), 1e-9);
    }
    void expect_solved(const ProgramResult &r, const std::string &path,
                       const std::vector<double> &b, int k)
    {
        expect_solved(r, path, b, k, numbered('x', k));
    }
    static double norm(const std::vector<double> &v)
    {
        double sum = 0;
        for (double e : v) sum += e * e;
        return std::sqrt(sum);
    }
};

// The iterative solver first in load order gives up on the collection's
// ill-conditioned matrices within its iteration limit; the direct solves of
// densekit take them all.
class CrsClientDirect : public CrsClient {
protected:
    void SetUp() override
    {
        CrsClient::SetUp();
        exec({"prefer densekit"});
    }
};

TEST_F(CrsClientDirect, SolvesOneSystemAndPrintsItsLines)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    const ProgramResult r = client({path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    // A symmetric file travels with both triangles: 30 entries in the file.
    EXPECT_EQ(lines[0], path + ": 14 x 14 matrix (46 elements)");
    EXPECT_TRUE(is_time_line(lines[1])) << lines[1];
    EXPECT_EQ(lines[2].rfind("||b-Ax|| = ", 0), 0u);
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), " (0)");
    EXPECT_EQ(r.err, "");
    expect_solved(r, path, row_sums_of(path), 0);
    EXPECT_EQ(get_doubles("b0"), row_sums_of(path));
    EXPECT_EQ(get_crs("A").nnz, 46);
}

TEST_F(CrsClientDirect, EveryRightHandSideIsSentSolvedAndChecked)
{
    REQUIRE_MATRIX(path, "west0067.mtx");
    const ProgramResult r = client({"-r", "3", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(residual_lines(r.out), 3) << r.out;
    const std::vector<double> b = row_sums_of(path);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(get_doubles(numbered('b', k)), b);
        expect_solved(r, path, b, k);
    }
    EXPECT_FALSE(has("b3"));
}

TEST_F(CrsClientDirect, CosineRightHandSide)
{
    REQUIRE_MATRIX(path, "cage5.mtx");
    const ProgramResult r = client({"-C", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::vector<double> b = velm::programs::cosine_rhs(37);
    EXPECT_EQ(get_doubles("b0"), b);
    EXPECT_DOUBLE_EQ(b[36], -1.0);
    expect_solved(r, path, b, 0);
}

// -b names the matrix band(A) in the solves only; the residual statements
// keep A. bandstore's LU solves it.
TEST_F(CrsClient, BandOptionNamesTheSolveOperandOnly)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    const ProgramResult r = client({"-b", "-r", "2", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const std::string out = server_.out();
    EXPECT_NE(out.find("\"x0 = 0; x0 = band(A) \\ b0\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"x1 = 0; x1 = band(A) \\ b1\""), std::string::npos);
    EXPECT_NE(out.find("\"d = b1 - A * x1\""), std::string::npos);
    EXPECT_EQ(out.find("\"x0 = A \\ b0\""), std::string::npos);
    EXPECT_EQ(residual_lines(r.out), 2);
    expect_solved(r, path, row_sums_of(path), 0);
    expect_solved(r, path, row_sums_of(path), 1);
}

// The right-hand sides travel as one dense matrix b, the residuals are
// computed here from the x fetched.
TEST_F(CrsClient, MatrixOfRightHandSides)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    const ProgramResult r = client({"-b", "-m", "-r", "2", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(residual_lines(r.out), 2) << r.out;
    EXPECT_NE(server_.out().find("\"x = 0; x = band(A) \\ b\""), std::string::npos);
    const std::vector<double> b = row_sums_of(path);
    std::vector<double> both = b;
    both.insert(both.end(), b.begin(), b.end());
    EXPECT_EQ(get_doubles("b"), both);
    EXPECT_FALSE(has("b0"));
    const std::vector<double> x = get_doubles("x");
    ASSERT_EQ(x.size(), 28u);
    for (int h = 0; h < 2; ++h) {
        EXPECT_LT(residual_of(r.out, h), 1e-9 * norm(b)) << r.out;
        EXPECT_LT(relative_residual(path, b, {x.begin() + 14 * h, x.begin() + 14 * (h + 1)}), 1e-9);
    }
}

// CG gives up on LFAT5 within its order, for a matrix of right-hand sides
// too: no x comes back and no residual is printed as a number.
TEST_F(CrsClient, FailedMatrixSolvePrintsNan)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    const ProgramResult r = client({"-m", "-r", "2", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_TRUE(holds_reset("x"));
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[2], "||b-Ax|| = nan (0)");
    EXPECT_EQ(lines[3], "||b-Ax|| = nan (1)");
}

// A system the first iterative solver in load order can take: the 1-D
// Laplacian, which CG solves within its order.
TEST_F(CrsClient, DefaultSolverAnswersWithBothRightHandSideForms)
{
    const std::string path =
        testing::TempDir() + "velm_crsclient_laplacian_" + std::to_string(getpid()) + ".mtx";
    write_laplacian(path, 40);
    const ProgramResult r = client({"-r", "2", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(lines_of(r.out)[0], path + ": 40 x 40 matrix (118 elements)");
    expect_solved(r, path, row_sums_of(path), 1);
    const ProgramResult m = client({"-m", "-r", "2", path});
    ASSERT_EQ(m.exit_status, 0) << m.out << m.err;
    const double bnorm = norm(row_sums_of(path));
    EXPECT_LT(residual_of(m.out, 0), 1e-9 * bnorm) << m.out;
    EXPECT_LT(residual_of(m.out, 1), 1e-9 * bnorm) << m.out;
    EXPECT_EQ(get_doubles("x").size(), 80u);
}

// A solve that fails leaves no solution: the residual is not printed as a
// number, though the residual statements ran against whatever was there.
TEST_F(CrsClient, FailedSolvePrintsNan)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    exec({"prefer widesolve", "mp_options[MP_OPTIONS_MAXITER] = 1", "norm = 1.0e-20"});
    const ProgramResult r = client({path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_TRUE(holds_reset("x0"));
    EXPECT_EQ(lines_of(r.out).back(), "||b-Ax|| = nan (0)");
}

class CrsClientCommandLine : public testing::TestWithParam<RefusedCommandLine> {};

// No server runs: a program that tried to connect would say so.
TEST_P(CrsClientCommandLine, RefusedBeforeConnecting)
{
    expect_refused_before_connecting(CRSCLIENT, "[-b] [-C] [-m] [-r nrhs] filename.mtx",
                                     GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Options, CrsClientCommandLine,
    testing::Values(
        RefusedCommandLine{"no_file", {}, "usage"},
        RefusedCommandLine{"only_options", {"-b", "-m"}, "usage"},
        RefusedCommandLine{"unknown", {"-c", "a.mtx"}, "usage"},
        RefusedCommandLine{"missing_count", {"-r"}, "usage"},
        RefusedCommandLine{"count_not_a_number", {"-r", "two", "a.mtx"}, "usage"},
        // The file does not exist: it is not opened.
        RefusedCommandLine{"zero_count", {"-r", "0", "no_such.mtx"}, "Error: nrhs <= 0\n"},
        RefusedCommandLine{"negative_count", {"-r", "-3", "no_such.mtx"}, "Error: nrhs <= 0\n"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(CrsClientAlone, NoServerGivesTheLibrarysErrorAndAFailure)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    no_server_home();
    const ProgramResult r = run_program(CRSCLIENT, {path});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(lines_of(r.out).size(), 1u) << r.out;
    EXPECT_NE(r.err.find("is the server running?"), std::string::npos) << r.err;
}

} // namespace
