// CG with the Jacobi preconditioner on the 2-D Poisson matrix, solved
// through the server (put A and b, x = A \ b under linsolve, get x, over
// loopback) against the same solve of the solver library called in process
// on the same arrays, in one run. Prints the total times and the solve
// times (the module's report line against the library's status). The two
// alternate for a number of rounds, and the best round of each counts, so
// that other load on the machine weighs less.
//
//   linsolve_bench [grid side m, default 1000: order m*m] [tolerance, default 1e-6]
//                  [rounds, default 3]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "client_program.h"
#include "lis.h"
#include "loopback.h"
#include "poisson.h"
#include "report.h"
#include "velm/client.h"
#include "velm_test_server.h"

namespace {

using velm::programs::put_column_vector;
using velm::programs::put_crs;
using velmbench::clock_type;
using velmbench::seconds_since;

struct timing {
    double total = 0; // from the arrays to the solution in the caller's hands
    double solve = 0; // the library's own time for the solve
    double iterations = 0;
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "linsolve_bench: %s\n", what);
    std::exit(1);
}

std::string option_text(double tol)
{
    char text[100];
    std::snprintf(text, sizeof text, "-i cg -p jacobi -maxiter 1000000 -tol %.17g", tol);
    return text;
}

// The library in process: a matrix over the arrays, b and x, the solve and
// the copy of x out.
timing in_process(velmbench::poisson_crs &P, const std::vector<double> &b, double tol,
                  std::vector<double> &x)
{
    const int n = (int)b.size();
    int options[LIS_OPTIONS_LEN] = {};
    double params[LIS_PARAMS_LEN] = {};
    const char *argv[] = {"linsolve_bench"};
    lis_initialize(1, argv, nullptr, options, params);
    lis_set_options(option_text(tol).c_str(), options, params);
    double status[LIS_STATUS_LEN] = {};

    const auto t0 = clock_type::now();
    lis_matrix A = nullptr;
    lis_vector bv = nullptr, xv = nullptr;
    if (lis_matrix_create(n, 0, 0, &A) != LIS_SUCCESS ||
        lis_matrix_set_crs((int)P.values.size(), P.row_ptr.data(), P.col_idx.data(),
                           P.values.data(), A) != LIS_SUCCESS ||
        lis_matrix_assemble(&A, LIS_MATRIX_CRS) != LIS_SUCCESS ||
        lis_vector_create(n, 0, 0, &bv) != LIS_SUCCESS ||
        lis_vector_create(n, 0, 0, &xv) != LIS_SUCCESS)
        fail("cannot set up the library's matrix and vectors");
    std::memcpy(lis_vector_values(bv), b.data(), sizeof(double) * n);
    lis_vector_set_all(0.0, xv);
    if (lis_solve(A, bv, xv, params, options, status) != LIS_SUCCESS)
        fail("in-process solve failed");
    std::memcpy(x.data(), lis_vector_values(xv), sizeof(double) * n);
    lis_matrix_unset(A);
    lis_matrix_destroy(A);
    lis_vector_destroy(bv);
    lis_vector_destroy(xv);
    timing t;
    t.total = seconds_since(t0);
    t.solve = status[LIS_STATUS_TIMES - 1];
    t.iterations = status[LIS_STATUS_ITER - 1];
    return t;
}

// The first "linsolve: %lf sec" report line after position from.
double reported_seconds(const std::string &out, size_t from)
{
    for (size_t p = out.find("linsolve: ", from); p != std::string::npos;
         p = out.find("linsolve: ", p + 1)) {
        double seconds = 0;
        if (std::sscanf(out.c_str() + p, "linsolve: %lf sec (precon:", &seconds) == 1)
            return seconds;
    }
    return -1;
}

timing through_server(velmtest::Server &server, velmbench::poisson_crs &P, std::vector<double> &b,
                      double tol, std::vector<double> &x)
{
    const int32_t n = (int32_t)b.size();
    char settings[300];
    std::snprintf(
        settings, sizeof settings,
        "prefer linsolve; lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
        "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_JACOBI; "
        "lis_options[LIS_OPTIONS_MAXITER] = 1000000; lis_params[LIS_PARAMS_RESID] = %.17e",
        tol);
    if (VELM_EXEC(settings) != 0) fail("cannot set the options");
    const size_t from = server.out().size();

    client_object xv{};
    xv.data = x.data();

    const auto t0 = clock_type::now();
    if (put_crs("A", n, n, (int32_t)P.values.size(), P.row_ptr.data(), P.col_idx.data(),
                P.values.data()) != 0 ||
        put_column_vector("b", b.data(), n) != 0)
        fail("put failed");
    if (VELM_EXEC("x = A \\ b") != 0) fail("the solve statement was refused");
    if (VELM_GET(&xv, "x") != 0 || xv.vector_length != n) fail("get of x failed");
    timing t;
    t.total = seconds_since(t0);
    // The server has flushed its output before it answers the next request.
    if (VELM_EXEC("") != 0) fail("server gone");
    t.solve = reported_seconds(server.out(), from);
    if (t.solve < 0) fail("no report line from linsolve");
    return t;
}

double max_difference(const std::vector<double> &x, const std::vector<double> &y)
{
    double d = 0;
    for (size_t i = 0; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - y[i]));
    return d;
}

} // namespace

int main(int argc, char **argv)
{
    velmbench::use_server_wait_policy(argv);
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double tol = argc > 2 ? std::atof(argv[2]) : 1e-6;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (m < 2 || m > 10000 || !(tol > 0) || rounds < 1 || rounds > 100) {
        std::fprintf(stderr, "usage: %s [grid side 2..10000] [tolerance > 0] [rounds 1..100]\n",
                     argv[0]);
        return 2;
    }
    velmbench::poisson_crs P = velmbench::poisson_2d(m);
    const size_t n = (size_t)m * m;
    std::vector<double> b(n, 1.0), x_lib(n), x_server(n);

    setenv("VELM_DEBUG", "0", 1);
    velmtest::Server server;
    if (!server.started()) fail("the server did not start");
    setenv("USERPROFILE", server.dir().c_str(), 1);
    if (VELM_INIT() != 0) fail("cannot connect");

    timing lib, srv;
    for (int round = 0; round < rounds; ++round) {
        const timing l = in_process(P, b, tol, x_lib);
        const timing s = through_server(server, P, b, tol, x_server);
        std::printf("round %d: in process %.3f s (solve %.3f s), server %.3f s (solve %.3f s)\n",
                    round + 1, l.total, l.solve, s.total, s.solve);
        if (round == 0 || l.total < lib.total) lib = l;
        if (round == 0 || s.total < srv.total) srv = s;
    }
    VELM_FINALIZE();

    std::printf("CG + Jacobi, 2-D Poisson %dx%d (n = %zu, nnz = %zu), tol %g, %.0f iterations\n", m,
                m, n, P.values.size(), tol, lib.iterations);
    std::printf("best of %d rounds:\n%-34s %10s %10s\n", rounds, "", "total s", "solve s");
    std::printf("%-34s %10.3f %10.3f\n", "library in process (yardstick)", lib.total, lib.solve);
    std::printf("%-34s %10.3f %10.3f\n", "server: put, x = A \\ b, get", srv.total, srv.solve);
    std::printf("%-34s %10.3f %10.3f\n", "ratio server / in process", srv.total / lib.total,
                srv.solve / lib.solve);
    std::printf("max |x_server - x_library| = %.3e\n", max_difference(x_server, x_lib));
    velmbench::summary(velmbench::text("linsolve CG + Jacobi Poisson n=%zu vs in process", n),
                       velmbench::time_text(srv.total), velmbench::time_text(lib.total),
                       srv.total / lib.total, "<=1.05");
    return 0;
}
