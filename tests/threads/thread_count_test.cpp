// Large solves and products give the same bits, and the solvers the same
// iterations, whether the server computes on one thread or on eight.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "crs_wire.h"
#include "parallel_loops.h"
#include "poisson.h"
#include "velm_test_server.h"

namespace {

// The test's static_assert ties this size to velm::is_large, so a grid too small to be split over
// threads does not compile.
constexpr int grid = 370; // 136,900 unknowns

// An empty setup is not sent, and an empty progress turns off the check that some lines matched.
// The statement must assign y, since the test fetches that name.
struct Case {
    const char *name;
    const char *setup;     // statements before the timed one
    const char *statement; // assigns y
    const char *progress;  // the lines that show the iterations, a regex
};

const Case cases[] = {
    {"linsolve CG + Jacobi",
     "prefer linsolve; lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_JACOBI; "
     "lis_options[LIS_OPTIONS_MAXITER] = 100000; lis_params[LIS_PARAMS_RESID] = 1.0e-6",
     "y = S \\ b", R"(linsolve: #iters = \d+\n|linsolve: \|\|b-Ax\|\| = \S+\n)"},
    {"linsolve CG + SA-AMG",
     "prefer linsolve; lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SAAMG; "
     "lis_options[LIS_OPTIONS_MAXITER] = 100000; lis_params[LIS_PARAMS_RESID] = 1.0e-10",
     "y = S \\ b", R"(linsolve: #iters = \d+\n|linsolve: \|\|b-Ax\|\| = \S+\n)"},
    {"linsolve BiCG + SA-AMG",
     "prefer linsolve; lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_BICG; "
     "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_SAAMG; "
     "lis_options[LIS_OPTIONS_MAXITER] = 100000; lis_params[LIS_PARAMS_RESID] = 1.0e-10",
     "y = S \\ b", R"(linsolve: #iters = \d+\n|linsolve: \|\|b-Ax\|\| = \S+\n)"},
    {"conjgrad", "prefer conjgrad", "y = S \\ b",
     R"(iter: +\d+  residual = \S+\n|conjgrad: \|\|b-Ax\|\| = \S+\n)"},
    {"compressed-row product", "", "y = S * b", ""},
    {"jagged-diagonal product", "J = JDS(S)", "y = J * b", ""},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// A server with `threads` compute threads holding a 5-point matrix S and
// a right-hand side b with no symmetry.
struct Side {
    // A server that does not start leaves conn null and ready false, so ready must be checked
    // before exec or bytes is called.
    explicit Side(const char *threads)
    {
        velmtest::ServerOptions options;
        options.env = {{"VELM_THREADS", threads}};
        server = std::make_unique<velmtest::Server>(options);
        if (!server->started()) return;
        conn = std::make_unique<velmtest::Connection>(server->port());
        const int crs_id = crstest::crs_format_id(conn->handshake());
        velmbench::poisson_crs P = velmbench::poisson_2d(grid);
        // A heavier diagonal: the solvers converge in a few dozen iterations,
        // which keeps the sanitizer build quick.
        for (double &v : P.values)
            if (v == 4.0) v = 5.0;
        crstest::Crs S;
        S.rows = S.cols = grid * grid;
        S.row_ptr = P.row_ptr;
        S.col_idx = P.col_idx;
        S.values.assign(reinterpret_cast<const char *>(P.values.data()),
                        P.values.size() * sizeof(double));
        std::vector<double> b(size_t(grid) * grid);
        // The values climb from 1.0 to 1.096 and start again at i = 97. As 370 is not a multiple
        // of 97, each grid row starts 79 steps further into the cycle.
        for (size_t i = 0; i < b.size(); ++i) b[i] = 1.0 + 1e-3 * double(i % 97);
        ready = crstest::put_crs(*conn, "S", S, crs_id) == "200 OK\n" &&
                conn->put("b", velmtest::vector_double(b)) == "200 OK\n";
    }

    // Runs text; what the server printed meanwhile.
    std::string exec(const std::string &text)
    {
        const size_t before = server->out().size();
        EXPECT_EQ(conn->exec(text), "200 OK\n") << text;
        // The reply to exec alone does not show that the statement has finished. Without this
        // second round trip the output could be read too early.
        EXPECT_NE(conn->request("V1\n"), "") << "no answer after " << text; // once it has run
        return server->out().substr(before);
    }

    // Raw bytes make the comparison exact to the bit: 0.0 and -0.0 would count as different.
    std::string bytes(const std::string &name)
    {
        velmtest::Connection::Value v;
        EXPECT_EQ(conn->get(name, &v), "200 OK\n") << name;
        return v.bytes;
    }

    // Members are destroyed in reverse order, so the connection closes before its server is
    // stopped.
    std::unique_ptr<velmtest::Server> server;
    std::unique_ptr<velmtest::Connection> conn;
    bool ready = false;
};

// Joins the matches in output order and drops all other text, which may therefore differ between
// the servers.
std::string matching_lines(const std::string &text, const char *pattern)
{
    if (!*pattern) return "";
    const std::regex line(pattern);
    std::string lines;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it)
        lines += it->str();
    return lines;
}

class ThreadCount : public testing::TestWithParam<Case> {};

TEST_P(ThreadCount, OneAndEightThreadsGiveTheSameBits)
{
    // Widening to int64_t before multiplying keeps the product from overflowing int for larger
    // grids.
    static_assert(velm::is_large(int64_t{grid} * grid), "the operands must be split over threads");
    const Case &c = GetParam();
    Side one("1"), eight("8");
    ASSERT_TRUE(one.ready) << one.server->err();
    ASSERT_TRUE(eight.ready) << eight.server->err();
    std::string progress[2], result[2];
    Side *sides[2] = {&one, &eight};
    for (int s = 0; s < 2; ++s) {
        // Setup runs in its own exec, so its output stays out of the compared progress.
        if (*c.setup) sides[s]->exec(c.setup);
        progress[s] = matching_lines(sides[s]->exec(c.statement), c.progress);
        result[s] = sides[s]->bytes("y");
    }
    // Two failed gets would give equal empty strings, so the size is checked first: 136,900
    // doubles are 1,095,200 bytes.
    ASSERT_EQ(result[0].size(), size_t(grid) * grid * sizeof(double));
    // A plain bool keeps a failure from printing both binary strings, as EXPECT_EQ would.
    EXPECT_TRUE(result[0] == result[1]) << "the solutions differ";
    if (*c.progress) {
        // If the pattern matched nothing on either side, the comparison below would pass on two
        // empty strings.
        EXPECT_NE(progress[0], "");
    }
    EXPECT_EQ(progress[0], progress[1]);
}

INSTANTIATE_TEST_SUITE_P(LargeOperands, ThreadCount, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) {
                             // GoogleTest allows no spaces or punctuation in these names, so
                             // "linsolve CG + SA-AMG" becomes "linsolveCGSAAMG". Case names must
                             // still differ after this stripping.
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

} // namespace
