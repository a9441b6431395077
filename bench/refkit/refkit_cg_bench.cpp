// Time per conjugate-gradient iteration: the reference kit's ovi_cg on a
// compressed-row ovi_matrix against Eigen's ConjugateGradient without a
// preconditioner, both on the 5-point Poisson matrix of an m x m grid and
// the same right-hand side, in one run.
//
//   refkit_cg_bench [m [iterations [repeats]]]    default 1000 200 3
//
// Both solvers get a tolerance that cannot be met, so each runs exactly
// `iterations` steps; the best of `repeats` alternating runs is reported.
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "ovi_kit.h"
#include "poisson.h"
#include "report.h"
#include "wtime.h"

namespace {

struct Crs {
    int n = 0;
    std::vector<double> values;
    std::vector<int> row_ptr{0};
    std::vector<int> col_idx;
};

Crs poisson_2d(int m)
{
    velmbench::poisson_crs P = velmbench::poisson_2d(m);
    return {m * m, std::move(P.values), std::move(P.row_ptr), std::move(P.col_idx)};
}

std::vector<double> row_sums(const Crs &A)
{
    std::vector<double> b(A.n);
    for (int i = 0; i < A.n; ++i)
        for (int k = A.row_ptr[i]; k < A.row_ptr[i + 1]; ++k) b[i] += A.values[k];
    // The row sums of this matrix vanish inside the grid; a slope keeps the
    // right-hand side away from the trivial solution.
    for (int i = 0; i < A.n; ++i) b[i] += 1.0 + 1e-6 * i;
    return b;
}

struct Timing {
    double seconds = std::numeric_limits<double>::infinity();
    int iterations = 0;
};

Timing time_ovi_cg(const Crs &A, const std::vector<double> &b, int iterations)
{
    ovi_matrix record{};
    record.format = OVI_CRS;
    record.n = A.n;
    record.nnz = static_cast<int>(A.values.size());
    record.values = const_cast<double *>(A.values.data());
    record.ptr = const_cast<int *>(A.row_ptr.data());
    record.index = const_cast<int *>(A.col_idx.data());
    std::vector<double> x(A.n), work(4 * static_cast<size_t>(A.n));
    const double rparam[] = {0.0};
    int iparam[] = {iterations, 0, 0};
    Timing t;
    const double start = wtime();
    const int status = ovi_cg(b.data(), x.data(), work.data(), rparam, iparam, &record);
    t.seconds = wtime() - start;
    t.iterations = status == OVI_CONVERGED ? iparam[0] : iterations;
    return t;
}

Timing time_eigen_cg(const Crs &A, const std::vector<double> &b, int iterations)
{
    using Matrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    const Eigen::Map<const Matrix> view(A.n, A.n, static_cast<int>(A.values.size()),
                                        A.row_ptr.data(), A.col_idx.data(), A.values.data());
    const Matrix M = view;
    Eigen::ConjugateGradient<Matrix, Eigen::Lower | Eigen::Upper, Eigen::IdentityPreconditioner> cg;
    cg.setMaxIterations(iterations);
    cg.setTolerance(std::numeric_limits<double>::min());
    cg.compute(M);
    const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), A.n);
    Eigen::VectorXd x = Eigen::VectorXd::Zero(A.n);
    Timing t;
    const double start = wtime();
    x = cg.solveWithGuess(rhs, x);
    t.seconds = wtime() - start;
    t.iterations = static_cast<int>(cg.iterations());
    return t;
}

int argument(int argc, char **argv, int position, int fallback)
{
    if (argc <= position) return fallback;
    const int value = std::atoi(argv[position]);
    return value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    const int m = argument(argc, argv, 1, 1000);
    const int iterations = argument(argc, argv, 2, 200);
    const int repeats = argument(argc, argv, 3, 3);
    const Crs A = poisson_2d(m);
    const std::vector<double> b = row_sums(A);
    std::printf("2-D Poisson %d x %d grid: n = %d, nnz = %zu, %d iterations, best of %d\n", m, m,
                A.n, A.values.size(), iterations, repeats);

    // Alternate the two so that a busy machine slows both alike.
    Timing ours, eigen;
    for (int r = 0; r < repeats; ++r) {
        const Timing o = time_ovi_cg(A, b, iterations);
        const Timing e = time_eigen_cg(A, b, iterations);
        if (o.seconds < ours.seconds) ours = o;
        if (e.seconds < eigen.seconds) eigen = e;
    }
    const double ours_per = ours.seconds / std::max(ours.iterations, 1);
    const double eigen_per = eigen.seconds / std::max(eigen.iterations, 1);
    std::printf("ovi_cg (CRS)          %5d iterations  %10.3f ms/iteration\n", ours.iterations,
                1e3 * ours_per);
    std::printf("Eigen CG (identity)   %5d iterations  %10.3f ms/iteration\n", eigen.iterations,
                1e3 * eigen_per);
    std::printf("ratio ovi_cg / Eigen  %.3f\n", ours_per / eigen_per);
    velmbench::summary(velmbench::text("ovi_cg Poisson n=%d, time per iteration vs Eigen CG", A.n),
                       velmbench::time_text(ours_per), velmbench::time_text(eigen_per),
                       ours_per / eigen_per, "<=1.00");
    return 0;
}
