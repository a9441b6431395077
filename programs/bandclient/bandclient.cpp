// bandclient: sends a Matrix Market matrix in band storage with right-hand
// sides A times the ones vector, has the server solve the systems, fetches
// the solutions and prints the time and the residual of each.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "client_program.h"
#include "velm/band_product.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

struct settings : rhs_settings {
    bool crs = false;
};

bool parse_command_line(int argc, char **argv, settings &s)
{
    return parse_rhs_command_line(argc, argv, "cmr:", "[-c] [-m] [-r nrhs] filename.mtx", s,
                                  [&s](int c) {
                                      if (c != 'c') return false;
                                      s.crs = true;
                                      return true;
                                  });
}

// y = alpha A x + beta y over the rows that the vectors of n = cols
// elements hold (a matrix with more rows than columns cannot be solved
// anyway; its extra rows are left out rather than written past y).
void band_product(const band_system &m, double alpha, const double *x, double beta, double *y)
{
    velm::band_product(std::min(m.header.rows, m.header.cols), m.header.cols, m.kl, m.ku, m.band,
                       alpha, x, beta, y);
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
    if (!parse_command_line(argc, argv, s)) return -1;

    band_system m;
    if (!read_band_file(s.path, m)) return -1;
    const int n = m.header.cols;
    std::printf("%s: %d x %d matrix\n", s.path, m.header.rows, n);
    std::printf("band width = %d (lower = %d, upper = %d, lda = %d, %ld bytes)\n", m.ld(), m.kl,
                m.ku, m.ld(), long(n) * m.ld() * long(sizeof(double)));

    std::vector<double> b, x;
    if (!allocate_rhs(s, n, b, x)) return -1;
    std::fill(x.begin(), x.begin() + n, 1.0);
    band_product(m, 1.0, x.data(), 0.0, b.data());
    repeat_first_column(b, n);

    const double start = wtime();
    // Without a server every later call would fail the same way.
    if (VELM_INIT() != 0) return kNoServer;
    put_band("A", m.band, m.header.rows, n, m.kl, m.ku);
    const std::vector<bool> solved = solve_rhs(s, s.crs ? "CRS(A)" : "A", n, b, x);
    std::printf("%8lf sec.\n", wtime() - start);

    if (s.matrix_rhs)
        check_matrix(s, m, b, x, solved[0]);
    else
        print_server_residuals(s.nrhs, solved, "norm = d' * d", true);
    VELM_FINALIZE();
    return 0;
}
