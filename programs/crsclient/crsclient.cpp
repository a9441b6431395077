// crsclient: sends a Matrix Market matrix in compressed-row form and one or
// more right-hand sides, has the server solve the systems, fetches the
// solutions and prints the time and the residual of each.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "client_program.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

struct settings : rhs_settings {
    bool band = false;
    bool cosine = false;
};

bool parse_command_line(int argc, char **argv, settings &s)
{
    return parse_rhs_command_line(argc, argv, "bCmr:", "[-b] [-C] [-m] [-r nrhs] filename.mtx", s,
                                  [&s](int c) {
                                      switch (c) {
                                      case 'b': s.band = true; return true;
                                      case 'C': s.cosine = true; return true;
                                      default: return false;
                                      }
                                  });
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
    if (!parse_command_line(argc, argv, s)) return -1;

    crs_system m;
    if (!read_crs_file(s.path, m)) return -1;
    std::printf("%s: %d x %d matrix (%d elements)\n", s.path, m.rows(), m.cols(), m.nnz());

    const int n = m.cols();
    std::vector<double> b, x;
    if (!allocate_rhs(s, n, b, x)) return -1;
    const std::vector<double> first = s.cosine ? cosine_rhs(n) : row_sums(m);
    std::copy(first.begin(), first.end(), b.begin());
    repeat_first_column(b, n);

    const double start = wtime();
    // Without a server every later call would fail the same way.
    if (VELM_INIT() != 0) return kNoServer;
    put_crs("A", m);
    const std::vector<bool> solved = solve_rhs(s, s.band ? "band(A)" : "A", n, b, x);
    std::printf("%8lf sec.\n", wtime() - start);

    if (s.matrix_rhs)
        check_matrix(s, m, b, x, solved[0]);
    else
        print_server_residuals(s.nrhs, solved, "norm = sqrt(d' * d)", false);
    VELM_FINALIZE();
    return 0;
}
