// Pieces shared by the client programs: the system read from a Matrix
// Market file, right-hand sides, option values, and puts and gets of the
// values they exchange with the server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mmio.h"

namespace velm::programs {

// Exit status of a client program that cannot connect (the client library
// has said why).
constexpr int kNoServer = 1;

// A matrix read into compressed-row arrays (0-based, released on
// destruction).
struct crs_system {
    mm_header header{};
    double *values = nullptr;
    int *row_ptr = nullptr;
    int *col_idx = nullptr;

    crs_system() = default;
    ~crs_system();
    crs_system(const crs_system &) = delete;
    crs_system &operator=(const crs_system &) = delete;

    int rows() const { return header.rows; }
    int cols() const { return header.cols; }
    int nnz() const { return row_ptr ? row_ptr[header.rows] : 0; }
};

// A matrix read into band storage with leading dimension kl+ku+1.
struct band_system {
    mm_header header{};
    double *band = nullptr;
    int kl = 0;
    int ku = 0;

    band_system() = default;
    ~band_system();
    band_system(const band_system &) = delete;
    band_system &operator=(const band_system &) = delete;

    int ld() const { return kl + ku + 1; }
};

// Open the file (binary), read it, close it. false after the reader's
// message or, for a file that cannot be opened, "<path>: <reason>" on
// standard error.
bool read_crs_file(const char *path, crs_system &m);
bool read_band_file(const char *path, band_system &m);

// b[i] = sum of the stored values of row i, for the n = cols entries of b;
// entries past the last row are 0.
std::vector<double> row_sums(const crs_system &m);
// b[i] = cos(i * (pi / (n - 1))); a single entry takes the angle 0.
std::vector<double> cosine_rhs(int n);

// A whole decimal int; false for anything else (empty, trailing text,
// out of range).
bool parse_int(const char *text, int &value);

// A name or statement with every %d replaced by k (at most two).
std::string numbered(const char *pattern, int k);

// "<name> = 0; <statement>" as one execute text. The server keeps a failed
// statement's target as it was, and values outlive the client that stored
// them; an int scalar is what no get of a double result takes, so after a
// failure the program sees that rather than an earlier run's value.
std::string reset_then(const std::string &name, const std::string &statement);

// The options of the programs that solve for several right-hand sides:
// -m sends them as one dense matrix, -r nrhs says how many, then the file.
struct rhs_settings {
    bool matrix_rhs = false;
    int nrhs = 1;
    const char *path = nullptr;
};

// getopt over options (which hold "mr:" and the program's own switches);
// own takes every switch but -m and -r and says whether it knows it. false
// after "Usage: <program> <usage>" or "Error: nrhs <= 0" on standard output.
bool parse_rhs_command_line(int argc, char **argv, const char *options, const char *usage,
                            rhs_settings &s, const std::function<bool(int)> &own);

// b and x of n * (matrix_rhs ? nrhs : 1) doubles, as allocate_doubles.
bool allocate_rhs(const rhs_settings &s, int n, std::vector<double> &b, std::vector<double> &x);
// Every later column of the n-row b a copy of its first.
void repeat_first_column(std::vector<double> &b, int n);

// Sends b and solves "x = <matrix> \ b" on the server, all right-hand sides
// in one dense matrix with -m, else one column vector b<k> and one solution
// x<k> each, all fetched into x (vector by vector into its first column)
// after the solves. Whether each solution came back (a single entry with -m);
// every solution name is reset in its solve's request.
std::vector<bool> solve_rhs(const rhs_settings &s, const char *matrix, int n,
                            std::vector<double> &b, std::vector<double> &x);

// "||b-Ax|| = <norm> (<k>)" on standard output.
void print_residual(double norm, int k);

// The residual of every solution x<k> computed on the server from
// d = b<k> - A * x<k> by norm_statement, which leaves the norm in "norm"
// (its square when squared is set). Where a solve left no solution the
// residual prints as nan; so does a norm that the statement did not leave.
void print_server_residuals(int nrhs, const std::vector<bool> &solved, const char *norm_statement,
                            bool squared);

// n * count doubles, or false after "Error: out of memory" on standard
// error when the size cannot be had.
bool allocate_doubles(std::vector<double> &v, int64_t n, int64_t count);

// Puts of the values the programs send; the results are those of VELM_PUT.
int put_crs(const char *name, const crs_system &m);
int put_crs(const char *name, int rows, int cols, int nnz, int *row_ptr, int *col_idx,
            double *values);
int put_column_vector(const char *name, double *values, int n);
int put_dense(const char *name, double *values, int rows, int cols);
int put_band(const char *name, double *band, int rows, int cols, int kl, int ku);

// Gets a double vector or dense matrix of exactly count elements into dst.
// The value arrives in an array of its own first, so that a variable of
// another size on the server cannot overrun dst; a value of another shape
// leaves dst unchanged after a message on standard error. 0 or -1.
int get_doubles(const char *name, double *dst, int64_t count);
// Gets a double scalar into value (unchanged unless it is one). 0 or -1.
int get_double_scalar(const char *name, double &value);

// ||b - A x|| over the compressed-row arrays (rows of A past n ignored).
double residual_norm(const crs_system &m, const double *b, const double *x);

} // namespace velm::programs
