// The client programs on a server that still holds what an earlier run
// left under the names they fetch: a statement of theirs that fails must
// show as nan or as their failure line, never as the earlier value, and the
// Fortran demos must not receive an earlier, larger value into their arrays.
#include <algorithm>
#include <fstream>
#include <regex>

#include "program_fixture.h"

namespace {

using namespace progtest;

struct StaleCase {
    const char *label;
    // Program runs (path, then arguments), then statements, that leave
    // values behind. An argument "@name" is a file: "@2x2" and "@singular"
    // are written here, any other the collection's name.mtx.
    std::vector<std::vector<std::string>> earlier;
    std::vector<std::string> statements;
    std::vector<std::string> run;
    int status;
    const char *line; // a line of standard output matching this
    size_t lines;     // the number of lines of standard output; 0: any
    bool with_modules = true;
};
void PrintTo(const StaleCase &c, std::ostream *os)
{
    *os << c.label;
}

velmtest::ServerOptions options_for(const StaleCase &c)
{
    return c.with_modules ? velmtest::ServerOptions{} : velmtest::modules_in("");
}

class StaleValues : public ProgramsOnServer, public testing::WithParamInterface<StaleCase> {
protected:
    StaleValues() : ProgramsOnServer(options_for(GetParam())) {}

    // The arguments with the files they name; empty when the collection
    // is needed and absent.
    std::vector<std::string> resolved(const std::vector<std::string> &args)
    {
        std::vector<std::string> out;
        for (const std::string &a : args) {
            if (a.empty() || a[0] != '@') {
                out.push_back(a);
                continue;
            }
            const std::string name = a.substr(1);
            if (name == "2x2" || name == "singular") {
                const std::string path = server_.dir() + "/" + name + ".mtx";
                std::ofstream(path)
                    << "%%MatrixMarket matrix coordinate real general\n"
                    << (name == "2x2" ? "2 2 2\n1 1 1.0\n2 2 2.0\n" : "2 2 1\n1 1 1.0\n");
                out.push_back(path);
                continue;
            }
            const std::string path = matrix(name + ".mtx");
            if (path.empty()) return {};
            out.push_back(path);
        }
        return out;
    }
};

TEST_P(StaleValues, FailureNeverShowsTheEarlierValue)
{
    const StaleCase &c = GetParam();
    std::vector<std::vector<std::string>> runs;
    for (const auto &step : c.earlier) runs.push_back(resolved(step));
    runs.push_back(resolved(c.run));
    for (const auto &args : runs) {
        if (args.empty()) {
            GTEST_SKIP() << "no Matrix Market folder (set VELM_MATRIX_DIR)";
        }
    }
    for (size_t k = 0; k + 1 < runs.size(); ++k) {
        const ProgramResult r = run(runs[k][0], {runs[k].begin() + 1, runs[k].end()});
        ASSERT_EQ(r.exit_status, 0) << runs[k][0] << "\n" << r.out << r.err;
    }
    exec(c.statements);
    const std::vector<std::string> &args = runs.back();
    const ProgramResult r = run(args[0], {args.begin() + 1, args.end()});
    EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    if (c.lines) {
        EXPECT_EQ(lines.size(), c.lines) << r.out;
    }
    const std::regex wanted(c.line);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string &l) { return std::regex_match(l, wanted); }))
        << c.line << " not in\n"
        << r.out << r.err;
    EXPECT_TRUE(server_.running());
}

const char *const kNanResidual = "\\|\\|b-Ax\\|\\| = nan \\(0\\)";

// LFAT5 is too ill-conditioned for conjgrad, the default solver, but not
// for the band LU; the singular 2 x 2 file fails the band LU. widesolve
// with one iteration fails the Fortran demo's solve.
INSTANTIATE_TEST_SUITE_P(
    Programs, StaleValues,
    testing::Values(StaleCase{"crsclient",
                              {{CRSCLIENT, "-b", "@LFAT5"}},
                              {},
                              {CRSCLIENT, "@LFAT5"},
                              0,
                              kNanResidual,
                              3},
                    StaleCase{"crsclient_matrix",
                              {{CRSCLIENT, "-b", "-m", "@LFAT5"}},
                              {},
                              {CRSCLIENT, "-m", "@LFAT5"},
                              0,
                              kNanResidual,
                              3},
                    StaleCase{"bandclient",
                              {{BANDCLIENT, "@2x2"}},
                              {},
                              {BANDCLIENT, "@singular"},
                              0,
                              kNanResidual,
                              4},
                    StaleCase{"bandcheck",
                              {{BANDCHECK, "4", "1", "1"}},
                              {},
                              {BANDCHECK, "1", "0", "0"},
                              0,
                              "an estimate for the condition number of A = nan",
                              2},
                    StaleCase{"hiprec_client_history",
                              {{HIPREC_CLIENT, "-H", "-P", "128", "@LFAT5"}},
                              {},
                              {HIPREC_CLIENT, "-H", "-I", "-5", "@LFAT5"},
                              255,
                              ".* sec\\.",
                              2},
                    StaleCase{"remote_cg_residual",
                              {},
                              {"nrm2 = 1.0e-20"},
                              {REMOTE_CG, "7"},
                              0,
                              "iter: 7, res: nan",
                              9,
                              false},
                    StaleCase{"ftndemo_solve_longer_x",
                              {},
                              {"prefer widesolve", "mp_options[MP_OPTIONS_MAXITER] = 1",
                               "x = zeros(1000000, 1)"},
                              {FTNDEMO_SOLVE},
                              0,
                              "\\|\\|b-Ax\\|\\| = +NaN",
                              2},
                    StaleCase{"ftndemo_split_larger_part",
                              {},
                              {"L = zeros(1000000, 1)"},
                              {FTNDEMO_SPLIT},
                              0,
                              "  v.d\\[4,4\\] = 16.000000",
                              5 + 3 * 17}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
