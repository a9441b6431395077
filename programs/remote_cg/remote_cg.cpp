// remote_cg: the conjugate gradient method on the server, one statement per
// execute request, for the 1-D Laplacian of order n (default 1000) whose
// solution is all -1; prints the residual of every iteration and the times.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "client_program.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

constexpr int kDefaultOrder = 1000;
// nnz = 3n-2 is counted in an int.
constexpr int kMaxOrder = int((int64_t{INT_MAX} + 2) / 3);
constexpr double kTolerance = 1e-10;

struct laplacian {
    std::vector<double> values;
    std::vector<int> col_idx;
    std::vector<int> row_ptr;
    std::vector<double> b;
};

void add_entry(laplacian &s, int column, double value)
{
    s.col_idx.push_back(column);
    s.values.push_back(value);
}

// Tridiagonal -1, 2, -1 in compressed-row form (0-based); b is -1 at both
// ends and 0 elsewhere.
laplacian build_system(int n)
{
    laplacian s;
    const std::size_t nnz = 3 * std::size_t(n) - 2;
    s.values.reserve(nnz);
    s.col_idx.reserve(nnz);
    s.row_ptr.reserve(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        s.row_ptr.push_back(int(s.values.size()));
        if (i > 0) add_entry(s, i - 1, -1.0);
        add_entry(s, i, 2.0);
        if (i < n - 1) add_entry(s, i + 1, -1.0);
    }
    s.row_ptr.push_back(int(s.values.size()));
    s.b.assign(std::size_t(n), 0.0);
    s.b.front() = -1.0;
    s.b.back() = -1.0;
    return s;
}

void exec_all(std::initializer_list<const char *> statements)
{
    for (const char *text : statements) VELM_EXEC(text);
}

} // namespace

// The driver: sends the system, iterates on the server and fetches x.
// Returns the iteration at which it stopped (n+1 when it ran out).
int remote_cg(int n, int nnz, double *values, int *col_idx, int *row_ptr, double *b, double *x)
{
    if (VELM_INIT() != 0) return -1;
    put_crs("A", n, n, nnz, row_ptr, col_idx, values);
    put_column_vector("b", b, n);

    const double start = wtime();
    exec_all({"rho_old = 1.0", "n = length(b)", "p = zeros(n, 1)", "x = zeros(n, 1)", "r = b",
              "bnrm2 = 1.0 / norm2(b)"});
    const std::string residual = reset_then("nrm2", "nrm2 = norm2(r) * bnrm2");
    int k = 1;
    for (; k <= n; ++k) {
        exec_all({"rho = r' * r", "beta = rho / rho_old", "p = r + beta * p", "q = A * p",
                  "alpha = rho / (p' * q)", "r = r - alpha * q", residual.c_str(),
                  "x = x + alpha * p"});
        // A residual that cannot be fetched compares unordered and does not
        // stop the loop.
        double nrm2 = std::numeric_limits<double>::quiet_NaN();
        get_double_scalar("nrm2", nrm2);
        std::printf("iter: %d, res: %e\n", k, nrm2);
        if (nrm2 <= kTolerance) break;
        VELM_EXEC("rho_old = rho");
    }
    std::printf("CG: %lf sec.\n", wtime() - start);
    get_doubles("x", x, n);
    VELM_FINALIZE();
    return k;
}

int main(int argc, char **argv)
{
    int n = kDefaultOrder;
    if (argc == 2 && (!parse_int(argv[1], n) || n < 2 || n > kMaxOrder)) {
        std::printf("Error: n must be from 2 to %d\n", kMaxOrder);
        return -1;
    }
    laplacian s;
    try {
        s = build_system(n);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Error: out of memory\n");
        return -1;
    }
    std::vector<double> x;
    if (!allocate_doubles(x, n, 1)) return -1;

    const double start = wtime();
    if (remote_cg(n, int(s.values.size()), s.values.data(), s.col_idx.data(), s.row_ptr.data(),
                  s.b.data(), x.data()) < 0)
        return kNoServer;
    std::printf("Total: %lf sec.\n", wtime() - start);
    return 0;
}
