// crsclient: sends a Matrix Market matrix in compressed-row form and one or
// more right-hand sides, has the server solve the systems, fetches the
// solutions and prints the time and the residual of each.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "client_program.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

struct settings {
    bool band = false;
    bool cosine = false;
    bool matrix_rhs = false;
    int nrhs = 1;
    const char *path = nullptr;
};

enum class parsed { ok, usage, bad_nrhs };

parsed parse_command_line(int argc, char **argv, settings &s)
{
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, "bCmr:")) != -1) {
        switch (c) {
        case 'b': s.band = true; break;
        case 'C': s.cosine = true; break;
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

// One column vector b<k> per right-hand side, solved one by one. Whether
// each solution could be fetched.
std::vector<bool> solve_vectors(const settings &s, int n, std::vector<double> &b,
                                std::vector<double> &x)
{
    const char *matrix = s.band ? "band(A)" : "A";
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
        VELM_EXEC("norm = sqrt(d' * d)");
        double norm = 0.0;
        if (get_double_scalar("norm", norm) != 0 || !solved[std::size_t(k)])
            norm = std::numeric_limits<double>::quiet_NaN();
        print_residual(norm, k);
    }
}

// All right-hand sides as one dense matrix b, solved by one statement.
// Whether the solution came back.
bool solve_matrix(const settings &s, int n, std::vector<double> &b, std::vector<double> &x)
{
    put_dense("b", b.data(), n, s.nrhs);
    VELM_EXEC(s.band ? "x = band(A) \\ b" : "x = A \\ b");
    return get_doubles("x", x.data(), int64_t{n} * s.nrhs) == 0;
}

// Computed here from the solution fetched; nan for every column when none
// came back.
void check_matrix(const settings &s, const crs_system &m, const std::vector<double> &b,
                  const std::vector<double> &x, bool solved)
{
    const std::size_t n = std::size_t(m.cols());
    for (int h = 0; h < s.nrhs; ++h)
        print_residual(solved ? residual_norm(m, b.data() + h * n, x.data() + h * n)
                              : std::numeric_limits<double>::quiet_NaN(),
                       h);
}

} // namespace

int main(int argc, char **argv)
{
    settings s;
    switch (parse_command_line(argc, argv, s)) {
    case parsed::ok: break;
    case parsed::usage:
        std::printf("Usage: %s [-b] [-C] [-m] [-r nrhs] filename.mtx\n", argv[0]);
        return -1;
    case parsed::bad_nrhs: std::printf("Error: nrhs <= 0\n"); return -1;
    }

    crs_system m;
    if (!read_crs_file(s.path, m)) return -1;
    std::printf("%s: %d x %d matrix (%d elements)\n", s.path, m.rows(), m.cols(), m.nnz());

    const int n = m.cols();
    const int columns = s.matrix_rhs ? s.nrhs : 1;
    std::vector<double> b, x;
    if (!allocate_doubles(b, n, columns) || !allocate_doubles(x, n, columns)) return -1;
    const std::vector<double> first = s.cosine ? cosine_rhs(n) : row_sums(m);
    for (int h = 0; h < columns; ++h) std::copy(first.begin(), first.end(), b.begin() + h * std::size_t(n));

    const double start = wtime();
    // Without a server every later call would fail the same way.
    if (VELM_INIT() != 0) return kNoServer;
    put_crs("A", m);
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
