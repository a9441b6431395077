// CG with the smoothed-aggregation multigrid preconditioner against CG with
// the Jacobi preconditioner (the yardstick) on the 2-D Poisson matrix, both
// through the solver library in process on the same arrays, in one run.
// Times are whole solves, preconditioner set-up included; the two sides
// alternate for a number of rounds and the medians count.  Then the
// multigrid iterations on grids of side m/4, m/2 and m, which should stay
// nearly the same.
//
// The comparison runs at the default thread count in process and on one
// compute thread in a child process.
//
//   saamg_bench [grid side m, default 1000: order m*m] [tolerance, default 1e-6]
//               [rounds, default 3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "lis.h"
#include "poisson.h"
#include "report.h"

namespace {

struct solve_figures {
    double total = 0;  // seconds, set-up included
    double precon = 0; // seconds of preconditioner set-up
    int iterations = 0;
};

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "saamg_bench: %s\n", what);
    std::exit(1);
}

solve_figures solve(velmbench::poisson_crs &P, const char *precon, double tol)
{
    const int n = static_cast<int>(P.row_ptr.size()) - 1;
    int options[LIS_OPTIONS_LEN] = {};
    double params[LIS_PARAMS_LEN] = {};
    const char *argv[] = {"saamg_bench"};
    lis_initialize(1, argv, nullptr, options, params);
    char text[160];
    std::snprintf(text, sizeof text, "-i cg -p %s -maxiter 1000000 -tol %.17g", precon, tol);
    lis_set_options(text, options, params);
    lis_matrix A = nullptr;
    lis_vector b = nullptr, x = nullptr;
    if (lis_matrix_create(n, 0, 0, &A) != LIS_SUCCESS ||
        lis_matrix_set_crs(static_cast<int>(P.values.size()), P.row_ptr.data(), P.col_idx.data(),
                           P.values.data(), A) != LIS_SUCCESS ||
        lis_matrix_assemble(&A, LIS_MATRIX_CRS) != LIS_SUCCESS ||
        lis_vector_create(n, 0, 0, &b) != LIS_SUCCESS ||
        lis_vector_create(n, 0, 0, &x) != LIS_SUCCESS)
        fail("cannot set up the library's matrix and vectors");
    lis_vector_set_all(1.0, b);
    lis_vector_set_all(0.0, x);
    double status[LIS_STATUS_LEN] = {};
    if (lis_solve(A, b, x, params, options, status) != LIS_SUCCESS) fail("solve failed");
    lis_matrix_unset(A);
    lis_matrix_destroy(A);
    lis_vector_destroy(b);
    lis_vector_destroy(x);
    return {status[LIS_STATUS_TIMES - 1], status[LIS_STATUS_PTIMES - 1],
            static_cast<int>(status[LIS_STATUS_ITER - 1])};
}

// The two sides alternated for `rounds` rounds on P, with a line per round.
struct comparison {
    double amg = 0, jacobi = 0, setup = 0; // medians, seconds
    int amg_iterations = 0, jacobi_iterations = 0;
};

comparison compare(velmbench::poisson_crs &P, double tol, int rounds, const char *label)
{
    velmbench::Samples setup;
    solve_figures last_amg, last_jacobi;
    int solves = 0;
    // A line for each round once both sides have run in it.
    const auto round_done = [&] {
        if (++solves % 2 == 0)
            std::printf("%sround %d: CG + SA-AMG %.3f s (set-up %.3f s), CG + Jacobi %.3f s\n",
                        label, solves / 2, last_amg.total, last_amg.precon, last_jacobi.total);
        std::fflush(stdout);
    };
    const std::vector<velmbench::Samples> t =
        velmbench::alternate(rounds, {[&] {
                                          last_amg = solve(P, "saamg", tol);
                                          setup.add(last_amg.precon);
                                          round_done();
                                          return last_amg.total;
                                      },
                                      [&] {
                                          last_jacobi = solve(P, "jacobi", tol);
                                          round_done();
                                          return last_jacobi.total;
                                      }});
    return {t[0].median(), t[1].median(), setup.median(), last_amg.iterations,
            last_jacobi.iterations};
}

void print(const comparison &c, const char *threads)
{
    std::printf("  %s: CG + SA-AMG %8.3f s (set-up %.3f s), %d iterations\n", threads, c.amg,
                c.setup, c.amg_iterations);
    std::printf("  %s: CG + Jacobi %8.3f s, %d iterations (yardstick)\n", threads, c.jacobi,
                c.jacobi_iterations);
    std::printf("  %s: ratio       %8.3f\n", threads, c.amg / c.jacobi);
}

// The comparison on one compute thread, which is fixed at first use: this
// program again in a child process with VELM_THREADS=1, which prints its
// medians on a line of its own after its rounds.
comparison compare_on_one_thread(int m, double tol, int rounds)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) fail("cannot find this program");
    self[length] = '\0';
    if (std::strchr(self, '\'')) fail("cannot quote the path of this program");
    char command[sizeof self + 128];
    std::snprintf(command, sizeof command, "VELM_THREADS=1 '%s' %d %.17g %d --one-thread-side",
                  self, m, tol, rounds);
    std::fflush(stdout);
    FILE *child = popen(command, "r");
    if (!child) fail("cannot start the one-thread side");
    comparison c;
    bool seen = false;
    char line[512];
    while (std::fgets(line, sizeof line, child)) {
        if (std::sscanf(line, "medians %lf %lf %lf %d %d", &c.amg, &c.jacobi, &c.setup,
                        &c.amg_iterations, &c.jacobi_iterations) == 5)
            seen = true;
        else
            std::fputs(line, stdout);
    }
    if (pclose(child) != 0 || !seen) fail("the one-thread side failed");
    return c;
}

} // namespace

int main(int argc, char **argv)
{
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double tol = argc > 2 ? std::atof(argv[2]) : 1e-6;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    const bool one_thread_side = argc > 4 && std::strcmp(argv[4], "--one-thread-side") == 0;
    if (m < 8 || m > 10000 || !(tol > 0) || rounds < 1 || rounds > 100 ||
        (argc > 4 && !one_thread_side) || argc > 5) {
        std::fprintf(stderr, "usage: %s [grid side 8..10000] [tolerance > 0] [rounds 1..100]\n",
                     argv[0]);
        return 2;
    }
    velmbench::poisson_crs P = velmbench::poisson_2d(m);
    if (one_thread_side) {
        const comparison c = compare(P, tol, rounds, "one thread: ");
        std::printf("medians %.17g %.17g %.17g %d %d\n", c.amg, c.jacobi, c.setup, c.amg_iterations,
                    c.jacobi_iterations);
        return 0;
    }
    const char *policy = std::getenv("OMP_WAIT_POLICY");
    const char *threads = std::getenv("VELM_THREADS");
    std::printf("compute threads: %s, OpenMP wait policy: %s\n",
                threads && *threads ? threads : "default", policy && *policy ? policy : "default");
    const comparison many = compare(P, tol, rounds, "");
    const comparison one = compare_on_one_thread(m, tol, rounds);
    std::printf("2-D Poisson %dx%d (n = %d), tol %g, medians of %d rounds:\n", m, m, m * m, tol,
                rounds);
    print(many, "default threads");
    print(one, "one thread     ");

    std::vector<int> sides{m / 4, m / 2, m}, iterations;
    std::printf("CG + SA-AMG iterations by grid:");
    for (int side : sides) {
        velmbench::poisson_crs G = velmbench::poisson_2d(side);
        iterations.push_back(side == m ? many.amg_iterations : solve(G, "saamg", tol).iterations);
        std::printf(" %dx%d: %d", side, side, iterations.back());
    }
    std::printf("\n");
    const int fewest = *std::min_element(iterations.begin(), iterations.end());
    const int most = *std::max_element(iterations.begin(), iterations.end());

    velmbench::summary(
        velmbench::text("CG + SA-AMG vs CG + Jacobi, 2-D Poisson %d^2, set-up included", m),
        velmbench::text("%.3f s", many.amg), velmbench::text("%.3f s", many.jacobi),
        many.amg / many.jacobi, "<=0.2");
    velmbench::summary(velmbench::text("the same on one compute thread each, 2-D Poisson %d^2", m),
                       velmbench::text("%.3f s", one.amg), velmbench::text("%.3f s", one.jacobi),
                       one.amg / one.jacobi, "<=0.2");
    velmbench::summary(
        velmbench::text("CG + SA-AMG iterations, most vs fewest of grid sides m/4, m/2, m = %d", m),
        velmbench::text("%d it", most), velmbench::text("%d it", fewest),
        static_cast<double>(most) / fewest, "<=1.5");
    return 0;
}
