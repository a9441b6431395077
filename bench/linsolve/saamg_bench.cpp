// CG with the smoothed-aggregation multigrid preconditioner against CG with
// the Jacobi preconditioner (the yardstick) on the 2-D Poisson matrix, both
// through the solver library in process on the same arrays, in one run.
// Times are whole solves, preconditioner set-up included; the two sides
// alternate for a number of rounds and the medians count.  Then the
// multigrid iterations on grids of side m/4, m/2 and m, which should stay
// nearly the same.
//
//   saamg_bench [grid side m, default 1000: order m*m] [tolerance, default 1e-6]
//               [rounds, default 3]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

} // namespace

int main(int argc, char **argv)
{
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double tol = argc > 2 ? std::atof(argv[2]) : 1e-6;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (m < 8 || m > 10000 || !(tol > 0) || rounds < 1 || rounds > 100) {
        std::fprintf(stderr, "usage: %s [grid side 8..10000] [tolerance > 0] [rounds 1..100]\n",
                     argv[0]);
        return 2;
    }
    velmbench::poisson_crs P = velmbench::poisson_2d(m);
    velmbench::Samples setup;
    solve_figures last_amg, last_jacobi;
    int solves = 0;
    // A line for each round once both sides have run in it.
    const auto round_done = [&] {
        if (++solves % 2 == 0)
            std::printf("round %d: CG + SA-AMG %.3f s (set-up %.3f s), CG + Jacobi %.3f s\n",
                        solves / 2, last_amg.total, last_amg.precon, last_jacobi.total);
    };
    const std::vector<velmbench::Samples> t = velmbench::alternate(rounds, {
        [&] {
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
    const int amg_iterations = last_amg.iterations, jacobi_iterations = last_jacobi.iterations;
    const double t_amg = t[0].median(), t_jacobi = t[1].median();
    std::printf("2-D Poisson %dx%d (n = %d), tol %g, medians of %d rounds:\n", m, m, m * m, tol,
                rounds);
    std::printf("  CG + SA-AMG  %8.3f s (set-up %.3f s), %d iterations\n", t_amg, setup.median(),
                amg_iterations);
    std::printf("  CG + Jacobi  %8.3f s, %d iterations (yardstick)\n", t_jacobi,
                jacobi_iterations);
    std::printf("  ratio        %8.3f\n", t_amg / t_jacobi);

    std::vector<int> sides{m / 4, m / 2, m}, iterations;
    std::printf("CG + SA-AMG iterations by grid:");
    for (int side : sides) {
        velmbench::poisson_crs G = velmbench::poisson_2d(side);
        iterations.push_back(side == m ? amg_iterations : solve(G, "saamg", tol).iterations);
        std::printf(" %dx%d: %d", side, side, iterations.back());
    }
    std::printf("\n");
    const int fewest = *std::min_element(iterations.begin(), iterations.end());
    const int most = *std::max_element(iterations.begin(), iterations.end());

    velmbench::summary(
        velmbench::text("CG + SA-AMG vs CG + Jacobi, 2-D Poisson %d^2, set-up included", m),
        velmbench::text("%.3f s", t_amg), velmbench::text("%.3f s", t_jacobi), t_amg / t_jacobi,
        "<=0.2");
    velmbench::summary(
        velmbench::text("CG + SA-AMG iterations, most vs fewest of grid sides m/4, m/2, m = %d", m),
        velmbench::text("%d it", most), velmbench::text("%d it", fewest),
        static_cast<double>(most) / fewest, "<=1.5");
    return 0;
}
