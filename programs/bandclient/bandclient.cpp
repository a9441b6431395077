// bandclient: sends a Matrix Market matrix in band storage with right-hand
// sides A times the ones vector, has the server solve the systems, fetches
// the solutions and prints the time and the residual of each.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "client_program.h"
#include "velm/blas_dumb.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

struct settings {
    bool crs = false;
    bool matrix_rhs = false;
    int nrhs = 1;
    const char *path = nullptr;
};

enum class parsed { ok, usage, bad_nrhs };

parsed parse_command_line(int argc, char **argv, settings &s)
{
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, "cmr:")) != -1) {
        switch (c) {
        case 'c': s.crs = true; break;
        case 'm': s.matrix_rhs = true; break;
        case 'r':
            if (!parse_int(optarg, s.nrhs)) return parsed::usage;
            break;
        default: return parsed::usage;
        }
    }
    if (optind >= argc) return parsed::usage;
    s.path = argv[optind];
    return s.nrhs > 0 ? parsed::ok : parsed::bad_nrhs;
}

// A name or statement with every %d replaced by k (at most two).
std::string numbered(const char *pattern, int k)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, k, k);
    return text;
}

void print_residual(double norm, int k)
{
    std::printf("||b-Ax|| = %le (%d)\n", norm, k);
}

// y = alpha A x + beta y over the rows that the vectors of n = cols
// elements hold (a matrix with more rows than columns cannot be solved
// anyway; its extra rows are left out rather than written past y).
void band_product(const band_system &m, double alpha, const double *x, double beta, double *y)
{
    call_dgbmv('N', std::min(m.header.rows, m.header.cols), m.header.cols, m.kl, m.ku, alpha,
               m.band, m.ld(), x, 1, beta, y, 1);
}

// One column vector b<k> per right-hand side; whether each solution could be
// fetched.
std::vector<bool> solve_vectors(const settings &s, int n, std::vector<double> &b,
                                std::vector<double> &x)
{
    const char *matrix = s.crs ? "CRS(A)" : "A";
    for (int k = 0; k < s.nrhs; ++k) {
        put_column_vector(numbered("b%d", k).c_str(), b.data(), n);
        char text[64];
        std::snprintf(text, sizeof text, "x%d = %s \\ b%d", k, matrix, k);
        VELM_EXEC(text);
    }
    std::vector<bool> fetched(std::size_t(s.nrhs));
    for (int k = 0; k < s.nrhs; ++k)
        fetched[std::size_t(k)] = get_doubles(numbered("x%d", k).c_str(), x.data(), n) == 0;
    return fetched;
}

// The residuals are computed on the server. Where a solve left no solution
// the statements run against older values, so the residual prints as nan;
// so does a norm that cannot be fetched.
void check_vectors(const settings &s, const std::vector<bool> &solved)
{
    for (int k = 0; k < s.nrhs; ++k) {
        const std::string difference = numbered("d = b%d - A * x%d", k);
        VELM_EXEC(difference.c_str());
        VELM_EXEC(difference.c_str());
        VELM_EXEC("norm = d' * d");
        double norm = 0.0;
        if (get_double_scalar("norm", norm) != 0 || !solved[std::size_t(k)])
            norm = std::numeric_limits<double>::quiet_NaN();
        print_residual(std::sqrt(norm), k);
    }
}

// Whether the solution came back.
bool solve_matrix(const settings &s, int n, std::vector<double> &b, std::vector<double> &x)
{
    put_dense("b", b.data(), n, s.nrhs);
    VELM_EXEC(s.crs ? "x = CRS(A) \\ b" : "x = A \\ b");
    return get_doubles("x", x.data(), int64_t{n} * s.nrhs) == 0;
}

// Each column of b becomes its residual b - A x. When no solution came back
// x still holds the ones b was made from, whose residual would pass for a
// solve: every column prints nan instead.
void check_matrix(const settings &s, const band_system &m, std::vector<double> &b,
                  const std::vector<double> &x, bool solved)
{
    const std::size_t n = std::size_t(m.header.cols);
    for (int h = 0; h < s.nrhs; ++h) {
        if (!solved) {
            print_residual(std::numeric_limits<double>::quiet_NaN(), h);
            continue;
        }
        double *r = b.data() + h * n;
        band_product(m, -1.0, x.data() + h * n, 1.0, r);
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) sum += r[i] * r[i];
        print_residual(std::sqrt(sum), h);
    }
}

} // namespace

int main(int argc, char **argv)
{
    settings s;
    switch (parse_command_line(argc, argv, s)) {
    case parsed::ok: break;
    case parsed::usage:
        std::printf("Usage: %s [-c] [-m] [-r nrhs] filename.mtx\n", argv[0]);
        return -1;
    case parsed::bad_nrhs: std::printf("Error: nrhs <= 0\n"); return -1;
    }

    band_system m;
    if (!read_band_file(s.path, m)) return -1;
    const int n = m.header.cols;
    std::printf("%s: %d x %d matrix\n", s.path, m.header.rows, n);
    std::printf("band width = %d (lower = %d, upper = %d, lda = %d, %ld bytes)\n", m.ld(), m.kl,
                m.ku, m.ld(), long(n) * m.ld() * long(sizeof(double)));

    const int columns = s.matrix_rhs ? s.nrhs : 1;
    std::vector<double> b, x;
    if (!allocate_doubles(b, n, columns) || !allocate_doubles(x, n, columns)) return -1;
    std::fill(x.begin(), x.begin() + n, 1.0);
    band_product(m, 1.0, x.data(), 0.0, b.data());
    for (int h = 1; h < columns; ++h) std::copy(b.begin(), b.begin() + n, b.begin() + h * std::size_t(n));

    const double start = wtime();
    // Without a server every later call would fail the same way.
    if (VELM_INIT() != 0) return kNoServer;
    put_band("A", m.band, m.header.rows, n, m.kl, m.ku);
    std::vector<bool> solved;
    if (s.matrix_rhs)
        solved.assign(1, solve_matrix(s, n, b, x));
    else
        solved = solve_vectors(s, n, b, x);
    std::printf("%8lf sec.\n", wtime() - start);

    if (s.matrix_rhs)
        check_matrix(s, m, b, x, solved[0]);
    else
        check_vectors(s, solved);
    VELM_FINALIZE();
    return 0;
}
