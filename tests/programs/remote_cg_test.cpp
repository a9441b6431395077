// remote_cg end to end: the system it sends, its iteration lines and times,
// the solution it leaves on the server, and the iteration bound.
#include <regex>

#include "program_fixture.h"

namespace {

using namespace progtest;

const std::regex iteration_line("iter: ([0-9]+), res: (.*)");

struct Iterations {
    int count = 0;
    double last = -1;
    bool numbered = true; // 1, 2, 3, ... in order
};

Iterations iterations_of(const std::vector<std::string> &lines)
{
    Iterations it;
    for (const std::string &line : lines) {
        std::smatch m;
        if (!std::regex_match(line, m, iteration_line)) continue;
        ++it.count;
        it.numbered = it.numbered && std::stoi(m[1]) == it.count;
        it.last = std::stod(m[2]);
    }
    return it;
}

// The two time lines close the output.
void expect_time_lines(const std::vector<std::string> &lines)
{
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind("CG: ", 0), 0u);
    EXPECT_TRUE(is_time_line(lines[lines.size() - 2].substr(4))) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back().rfind("Total: ", 0), 0u);
    EXPECT_TRUE(is_time_line(lines.back().substr(7))) << lines.back();
}

class RemoteCg : public ProgramsOnServer {
protected:
    void SetUp() override
    {
        ProgramsOnServer::SetUp();
        exec({"probe = norm2({3.0, 4.0})"});
        if (get_doubles("probe") != std::vector<double>{5.0})
            GTEST_SKIP() << "no module on this server answers norm2";
    }
};

TEST_F(RemoteCg, ConvergesToMinusOnesWithinTheOrder)
{
    const ProgramResult r = run(REMOTE_CG, {"50"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto lines = lines_of(r.out);
    const Iterations it = iterations_of(lines);
    EXPECT_TRUE(it.numbered);
    EXPECT_EQ(size_t(it.count) + 2, lines.size()) << r.out;
    EXPECT_LE(it.last, 1e-10);
    EXPECT_LE(it.count, 50);
    expect_time_lines(lines);
    const std::vector<double> x = get_doubles("x");
    ASSERT_EQ(x.size(), 50u);
    for (double v : x) EXPECT_NEAR(v, -1.0, 1e-8);
}

// Each statement is its own execute request, in the method's order; the
// loop stops after the iteration whose residual meets the tolerance, before
// its "rho_old = rho". CG solves the Laplacian of order 3 in two steps.
TEST_F(RemoteCg, OneRequestPerStatementInTheMethodsOrder)
{
    const ProgramResult r = run(REMOTE_CG, {"3"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    ASSERT_EQ(iterations_of(lines_of(r.out)).count, 2) << r.out;
    std::vector<std::string> executed;
    static const std::regex completed("exec: \"(.*)\" completed\\.");
    for (const std::string &line : lines_of(server_.out())) {
        std::smatch m;
        if (std::regex_match(line, m, completed) && m[1] != "probe = norm2({3.0, 4.0})")
            executed.push_back(m[1]);
    }
    const std::vector<std::string> iteration = {"rho = r' * r",
                                                "beta = rho / rho_old",
                                                "p = r + beta * p",
                                                "q = A * p",
                                                "alpha = rho / (p' * q)",
                                                "r = r - alpha * q",
                                                "nrm2 = 0; nrm2 = norm2(r) * bnrm2",
                                                "x = x + alpha * p"};
    std::vector<std::string> expected = {"rho_old = 1.0",   "n = length(b)",
                                         "p = zeros(n, 1)", "x = zeros(n, 1)",
                                         "r = b",           "bnrm2 = 1.0 / norm2(b)"};
    expected.insert(expected.end(), iteration.begin(), iteration.end());
    expected.push_back("rho_old = rho");
    expected.insert(expected.end(), iteration.begin(), iteration.end());
    EXPECT_EQ(executed, expected);
}

// Without an argument, and with more than one, the order is 1000.
TEST_F(RemoteCg, DefaultOrder)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{}, std::vector<std::string>{"20", "30"}}) {
        const ProgramResult r = run(REMOTE_CG, args);
        ASSERT_EQ(r.exit_status, 0) << r.err;
        const crs_matrix A = get_crs("A");
        EXPECT_EQ(A.rows, 1000);
        EXPECT_EQ(A.cols, 1000);
        EXPECT_EQ(A.nnz, 2998);
        EXPECT_EQ(get_doubles("x").size(), 1000u);
        EXPECT_LE(iterations_of(lines_of(r.out)).last, 1e-10) << r.out;
    }
}

// A server without modules answers none of the statements: every residual
// is unobtainable, compares unordered and never stops the loop, which ends
// after n iterations.
TEST(RemoteCgAlone, StopsAfterTheOrderWhenTheResidualNeverArrives)
{
    velmtest::Server server(velmtest::modules_in(""));
    ASSERT_TRUE(server.started()) << server.err();
    setenv("USERPROFILE", server.dir().c_str(), 1);
    setenv("VELM_DEBUG", "0", 1);
    const ProgramResult r = run_program(REMOTE_CG, {"7"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 9u) << r.out;
    for (int k = 1; k <= 7; ++k)
        EXPECT_EQ(lines[size_t(k - 1)], "iter: " + std::to_string(k) + ", res: nan");
    expect_time_lines(lines);
}

TEST(RemoteCgAlone, RefusesAnOrderItCannotBuild)
{
    no_server_home();
    for (const char *arg : {"0", "1", "-4", "ten", "1000000000000"}) {
        const ProgramResult r = run_program(REMOTE_CG, {arg});
        EXPECT_EQ(r.exit_status, 255) << arg;
        EXPECT_EQ(r.out, "Error: n must be from 2 to 715827883\n") << arg;
    }
}

TEST(RemoteCgAlone, NoServerGivesTheLibrarysErrorAndAFailure)
{
    no_server_home();
    const ProgramResult r = run_program(REMOTE_CG, {"5"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is the server running?"), std::string::npos) << r.err;
}

} // namespace
