// hiprec_client and the module widesolve it drives: output lines, the
// settings sent through mp_options, the residual history, and what the
// module refuses.
#include <cmath>
#include <filesystem>

#include "client_program.h"
#include "program_fixture.h"

namespace {

using namespace progtest;
namespace fs = std::filesystem;

class HiprecClient : public ProgramsOnServer {
protected:
    using ProgramsOnServer::ProgramsOnServer;
    ProgramResult client(const std::vector<std::string> &args) { return run(HIPREC_CLIENT, args); }
};

TEST_F(HiprecClient, SolvesWithTheDefaultsAndPrintsTheMatrixAndTimeLines)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    const ProgramResult r = client({path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(lines[0], path + ": 14 x 14 matrix (46 elements)");
    EXPECT_TRUE(is_time_line(lines[1])) << lines[1];
    EXPECT_EQ(r.err, "");

    // The module solved it.
    const std::vector<double> x = get_doubles("x");
    EXPECT_LT(relative_residual(path, row_sums_of(path), x), 1e-9);
    EXPECT_NE(server_.out().find("widesolve: widesolve_solve("), std::string::npos);
}

TEST_F(HiprecClient, HistoryPrintsOneNumberedLinePerIteration)
{
    REQUIRE_MATRIX(path, "494_bus.mtx");
    // 494_bus needs more than double precision and more than the default
    // iteration limit for BiCG to reach the module's tolerance.
    const ProgramResult r = client({"-H", "-C", "-P", "256", "-I", "3000", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    const std::vector<double> h = get_doubles("h");
    ASSERT_GE(h.size(), 2u);
    ASSERT_EQ(lines.size(), 2 + h.size()) << r.out;
    EXPECT_TRUE(is_time_line(lines[1])) << lines[1];
    for (size_t k = 0; k < h.size(); ++k) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%zu\t%.6e", k + 1, h[k]);
        EXPECT_EQ(lines[2 + k], expected);
    }
    EXPECT_LE(h.back(), 1e-12);
    EXPECT_GT(h.front(), 1e-12);
    EXPECT_LT(relative_residual(path, velm::programs::cosine_rhs(494), get_doubles("x")), 1e-9);
}

TEST_F(HiprecClient, IterationLimitIsHonouredAndAnUnconvergedSolveAssignsNothing)
{
    REQUIRE_MATRIX(path, "494_bus.mtx");
    const ProgramResult r = client({"-H", "-I", "5", path});
    ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 7u) << r.out;
    EXPECT_EQ(lines[6].rfind("5\t", 0), 0u);
    EXPECT_TRUE(holds_reset("x"));
    EXPECT_NE(server_.err().find("widesolve: no convergence within 5 iterations"),
              std::string::npos)
        << server_.err();
}

TEST_F(HiprecClient, MorePrecisionChangesTheIterates)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    ASSERT_EQ(client({"-P", "32", "-H", path}).exit_status, 0);
    const std::vector<double> low = get_doubles("h");
    ASSERT_EQ(client({"-P", "512", "-H", path}).exit_status, 0);
    const std::vector<double> high = get_doubles("h");
    ASSERT_FALSE(low.empty());
    ASSERT_FALSE(high.empty());
    EXPECT_NE(low, high);
    EXPECT_LE(high.back(), 1e-12);
}

struct RefusedSetting {
    const char *label;
    std::vector<std::string> options;
    const char *server_error;
};
void PrintTo(const RefusedSetting &s, std::ostream *os)
{
    *os << s.label;
}

class HiprecClientRefusals : public HiprecClient,
                             public testing::WithParamInterface<RefusedSetting> {};

// Values the kit cannot take pass the program and are refused by the module
// with a message; nothing is solved, so there is no history to print.
TEST_P(HiprecClientRefusals, ModuleRefusesWithAMessage)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    std::vector<std::string> args = GetParam().options;
    args.push_back("-H");
    args.push_back(path);
    const ProgramResult r = client(args);
    EXPECT_EQ(r.exit_status, 255);
    EXPECT_EQ(lines_of(r.out).size(), 2u) << r.out;
    // The library's messages for the gets of x and h come first.
    const auto err = lines_of(r.err);
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.back(), "Error: failed to get residual history") << r.err;
    EXPECT_NE(server_.err().find(GetParam().server_error), std::string::npos) << server_.err();
    EXPECT_TRUE(holds_reset("x"));
    EXPECT_TRUE(server_.running());
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HiprecClientRefusals,
    testing::Values(
        RefusedSetting{"negative_maxiter", {"-I", "-5"}, "widesolve: iteration limit -5 refused"},
        RefusedSetting{"negative_prec", {"-P", "-1"}, "widesolve: precision of -1 bits refused"},
        RefusedSetting{"huge_prec", {"-P", "2000000000"}, "precision of 2000000000 bits refused"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(HiprecClient, NegativeLimitIsSentAsItIs)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    ASSERT_EQ(client({"-I", "-5", path}).exit_status, 0);
    // One statement per request, in this order, all before the solve.
    const std::string out = server_.out();
    const size_t prefer = out.find("exec: \"prefer widesolve\" completed.");
    const size_t prec = out.find("exec: \"mp_options[MP_OPTIONS_PREC] = 64\" completed.");
    const size_t maxiter = out.find("exec: \"mp_options[MP_OPTIONS_MAXITER] = -5\" completed.");
    const size_t solve = out.find("exec: \"x = 0; x = A \\ b\"");
    ASSERT_NE(solve, std::string::npos) << out;
    EXPECT_LT(prefer, prec);
    EXPECT_LT(prec, maxiter);
    EXPECT_LT(maxiter, solve);
    exec({"m = mp_options[MP_OPTIONS_MAXITER] * 1.0", "p = mp_options[MP_OPTIONS_PREC] * 1.0"});
    EXPECT_EQ(get_doubles("m"), std::vector<double>({-5.0}));
    EXPECT_EQ(get_doubles("p"), std::vector<double>({64.0}));
}

class HiprecClientOptions : public testing::TestWithParam<RefusedCommandLine> {};

// No server runs: a program that tried to connect would say so.
TEST_P(HiprecClientOptions, RefusedBeforeConnecting)
{
    expect_refused_before_connecting(HIPREC_CLIENT, "[-C] [-H] [-I maxiter] [-P prec] filename.mtx",
                                     GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, HiprecClientOptions,
    testing::Values(RefusedCommandLine{"no_file", {}, "usage"},
                    RefusedCommandLine{"unknown", {"-x", "a.mtx"}, "usage"},
                    RefusedCommandLine{"missing_value", {"-I"}, "usage"},
                    RefusedCommandLine{"not_a_number", {"-P", "many", "a.mtx"}, "usage"},
                    RefusedCommandLine{
                        "zero_maxiter", {"-I", "0", "a.mtx"}, "Error: maxiter == 0\n"},
                    RefusedCommandLine{"zero_prec", {"-P", "0", "a.mtx"}, "Error: prec == 0\n"}),
    [](const auto &info) { return std::string(info.param.label); });

// Settings of the wrong shape are ignored for the defaults; values the kit
// cannot hold are refused; the server goes on serving.
TEST_F(HiprecClient, ModuleRefusesWhatItCannotSolve)
{
    REQUIRE_MATRIX(skew, "skew_fp64.mtx"); // holds an infinity
    exec({"prefer widesolve", "mp_options = {1, 2, 3}", "b = {1.0, 2.0, 3.0}",
          "S = sparse({1, 2}, {1, 2}, {1.0, 2.0}, 2, 3)", "x = S \\ b",
          "T = sparse({1, 2}, {1, 2}, {1.0, 2.0}, 2, 2)", "c = {1.0, 2.0}", "y = T \\ c"});
    EXPECT_NE(server_.err().find("widesolve: broken mp_options (ignored)"), std::string::npos);
    EXPECT_NE(server_.err().find("widesolve: not a square matrix (2 x 3)"), std::string::npos);
    EXPECT_FALSE(has("x"));
    // Solved with the default settings all the same.
    const std::vector<double> y = get_doubles("y");
    ASSERT_EQ(y.size(), 2u);
    EXPECT_NEAR(y[0], 1.0, 1e-12);
    EXPECT_NEAR(y[1], 1.0, 1e-12);

    const ProgramResult r = client({skew});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(server_.err().find("widesolve: the matrix holds a value that is not finite"),
              std::string::npos)
        << server_.err();
    EXPECT_TRUE(holds_reset("x"));
    EXPECT_TRUE(server_.running());
}

// A solve refused before it runs has no history, whatever an earlier solve
// of the module left.
struct RefusedSolve {
    const char *label;
    const char *statements;
    const char *server_error;
};
void PrintTo(const RefusedSolve &s, std::ostream *os)
{
    *os << s.label;
}

class WidesolveRefusals : public HiprecClient, public testing::WithParamInterface<RefusedSolve> {};

TEST_P(WidesolveRefusals, LeaveNoResidualHistory)
{
    exec({"prefer widesolve", "A = eye(3) * 2.0", "b = {2.0, 4.0, 6.0}", "x = A \\ b",
          "h = get_residual_history()"});
    const std::vector<double> x = get_doubles("x");
    ASSERT_EQ(x.size(), 3u);
    EXPECT_NEAR(x[2], 3.0, 1e-15);
    ASSERT_FALSE(get_doubles("h").empty());
    const size_t before = server_.err().size();
    exec({GetParam().statements, "h2 = get_residual_history()"});
    EXPECT_FALSE(has("y"));
    EXPECT_FALSE(has("h2"));
    const std::string err = server_.err().substr(before);
    EXPECT_NE(err.find(GetParam().server_error), std::string::npos) << err;
    EXPECT_NE(err.find("widesolve: no residual history available"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Solves, WidesolveRefusals,
    testing::Values(
        RefusedSolve{"not_finite", "bn = b; bn[2] = sqrt(0.0 - 1.0); y = A \\ bn",
                     "widesolve: the right-hand side holds a value that is not finite"},
        RefusedSolve{"zero_prec", "mp_options[MP_OPTIONS_PREC] = 0; y = A \\ b",
                     "widesolve: precision of 0 bits refused"},
        RefusedSolve{"negative_maxiter", "mp_options[MP_OPTIONS_MAXITER] = -1; y = A \\ b",
                     "widesolve: iteration limit -1 refused"},
        RefusedSolve{"over_cost", "mp_options[MP_OPTIONS_PREC] = 16777216; y = A \\ b",
                     "widesolve: 16777216 bits x 6 (order + stored entries) x 1000 iterations "
                     "passes the cost bound of 4294967296: refused"}),
    [](const auto &info) { return std::string(info.param.label); });

// Bits x (order + stored entries) x iteration limit may reach 2^32: here
// 2^20 x 4 x 1024. One iteration more is refused before anything runs.
TEST_F(HiprecClient, CostBoundAdmitsUpToItsLimit)
{
    exec({"prefer widesolve", "A = eye(2) * 2.0", "b = {2.0, 4.0}",
          "mp_options[MP_OPTIONS_PREC] = 1048576", "mp_options[MP_OPTIONS_MAXITER] = 1025",
          "y = A \\ b", "mp_options[MP_OPTIONS_MAXITER] = 1024", "x = A \\ b"});
    EXPECT_FALSE(has("y"));
    const std::vector<double> x = get_doubles("x");
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[1], 2.0, 1e-15);
    EXPECT_NE(server_.err().find("widesolve: 1048576 bits x 4 (order + stored entries) x 1025 "
                                 "iterations passes the cost bound of 4294967296: refused"),
              std::string::npos)
        << server_.err();
}

// A server allowed 1 GiB: the numbers of this solve at 2^24 bits would take
// about 12 GB, and a server with that much to spare would work on them for
// hours.
class HiprecClientSmallServer : public HiprecClient {
protected:
    HiprecClientSmallServer() : HiprecClient(limited_memory()) {}
    static velmtest::ServerOptions limited_memory()
    {
        velmtest::ServerOptions options;
        options.env.push_back({"VELM_MEMORY_LIMIT", "1G"});
        return options;
    }
};

TEST_F(HiprecClientSmallServer, MemoryOfAHugePrecisionIsAskedForFirst)
{
    REQUIRE_MATRIX(path, "494_bus.mtx");
    const ProgramResult r = client({"-P", "16777216", path});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(server_.err().find("Error: out of memory (widesolve: "), std::string::npos)
        << server_.err();
    EXPECT_TRUE(server_.running());
}

// Without widesolve the prefer statement fails on the server and the solve
// falls to whatever else answers; the program still prints its time line.
TEST(HiprecClientAlone, WithoutTheModuleThePreferStatementFails)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    // The build's modules, widesolve left out.
    velmtest::ServerOptions options;
    std::string dirs;
    options.prepare = [&](const std::string &dir) {
        for (const char *sub : {"formats", "others"}) fs::create_directory(dir + "/" + sub);
        for (const auto &e : fs::directory_iterator(velmtest::build_dir() + "/modules/formats"))
            fs::create_symlink(e.path(), dir + "/formats/" + e.path().filename().string());
        for (const auto &e : fs::directory_iterator(velmtest::build_dir() + "/modules"))
            if (e.is_regular_file() && e.path().filename() != "widesolve.so")
                fs::create_symlink(e.path(), dir + "/others/" + e.path().filename().string());
    };
    options.module_dir = "./formats:./others";
    velmtest::Server server(options);
    ASSERT_TRUE(server.started()) << server.err();
    setenv("USERPROFILE", server.dir().c_str(), 1);
    setenv("VELM_DEBUG", "0", 1);
    const ProgramResult r = run_program(HIPREC_CLIENT, {path});
    EXPECT_EQ(r.exit_status, 0);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(is_time_line(lines[1]));
    EXPECT_NE(server.err().find("module not found: widesolve"), std::string::npos) << server.err();
}

TEST(HiprecClientAlone, NoServerGivesTheLibrarysErrorAndAFailure)
{
    REQUIRE_MATRIX(path, "LFAT5.mtx");
    no_server_home();
    const ProgramResult r = run_program(HIPREC_CLIENT, {path});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("is the server running?"), std::string::npos) << r.err;
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
}

} // namespace
