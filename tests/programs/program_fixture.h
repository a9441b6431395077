// Client programs run as child processes against a real server with every
// module loaded, and the helpers their tests share.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "run_program.h"
#include "velm_test_server.h"

namespace progtest {

// A file of the Matrix Market folder.
std::string matrix(const std::string &name);

#define REQUIRE_MATRIX(var, name)                                                                  \
    const std::string var = progtest::matrix(name);                                                \
    ASSERT_TRUE(std::filesystem::is_regular_file(var)) << var << " is absent"

std::vector<std::string> lines_of(const std::string &text);

// "%8lf sec.\n" and its siblings: a line that is only a time in seconds
// followed by `suffix`.
bool is_time_line(const std::string &line, const std::string &suffix = " sec.");

// The value of a "||b-Ax|| = %le (%d)" line with number k; -1 if absent.
double residual_of(const std::string &out, int k);
int residual_lines(const std::string &out);

// Points USERPROFILE at an empty directory: no server can be found there.
void no_server_home();

// A command line a client program refuses before it connects: exit status
// 255, out on standard output and nothing on standard error.
struct RefusedCommandLine {
    const char *label;
    std::vector<std::string> args;
    const char *out; // "usage" for the usage line
};
void PrintTo(const RefusedCommandLine &c, std::ostream *os);
// Runs program with c's arguments where no server can be found (a program
// that tried to connect would say so) and checks what it printed; usage is
// the usage line's text after the program's name.
void expect_refused_before_connecting(const char *program, const std::string &usage,
                                      const RefusedCommandLine &c);

class ProgramsOnServer : public testing::Test {
protected:
    explicit ProgramsOnServer(velmtest::ServerOptions options = {}) : server_(std::move(options)) {}
    void SetUp() override;

    ProgramResult run(const std::string &path, const std::vector<std::string> &args);
    // Executes statements through the client library, one request each.
    void exec(const std::vector<std::string> &statements);
    // A double vector or scalar from the server; empty when it has none.
    std::vector<double> get_doubles(const std::string &name);
    // Whether the server holds the variable.
    bool has(const std::string &name);
    // Whether it holds the int scalar 0 that a program stores under a name
    // before the statement whose result it fetches: that statement failed.
    bool holds_reset(const std::string &name);
    // A compressed-row matrix from the server (0-based); all empty when the
    // server has none of that name.
    struct crs_matrix {
        int rows = 0, cols = 0, nnz = 0;
        std::vector<int> row_ptr, col_idx;
        std::vector<double> values;
        double at(int i, int j) const;
    };
    crs_matrix get_crs(const std::string &name);

    velmtest::Server server_;
};

// ||b - A x|| / ||b|| for the system in a Matrix Market file.
double relative_residual(const std::string &path, const std::vector<double> &b,
                         const std::vector<double> &x);
// Writes the tridiagonal -1, 2, -1 matrix of order n as a general
// coordinate file.
void write_laplacian(const std::string &path, int n);
// The row sums of the matrix in a file (the programs' default right-hand side).
std::vector<double> row_sums_of(const std::string &path);

} // namespace progtest
