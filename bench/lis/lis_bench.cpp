// CG without and with Jacobi preconditioning and BiCGSTAB with ILU(0):
// the solver library against Eigen on the same compressed-row matrices
// (a 2-D Poisson matrix and 494_bus), same tolerance and preconditioner.
// Prints iterations and time per iteration of each, measured in one run:
// the two sides take turns for a number of rounds, and the median time per
// iteration counts, its spread beside it.
//
//   lis_bench [grid side m, default 1000: order m*m] [tolerance, default 1e-8]
//             [rounds, default 3]
#include <Eigen/IterativeLinearSolvers>
#include <Eigen/Sparse>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lis.h"
#include "mmio.h"
#include "poisson.h"
#include "report.h"

namespace {

using sparse = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;

// A square matrix in compressed-row form that both sides are built from. Row i occupies positions
// ptr[i] up to but not including ptr[i + 1] of col and val, all zero-based. A filled matrix has n
// + 1 entries in ptr, and the single 0 it starts with makes an empty matrix valid too.
struct crs {
    std::string name;
    int n = 0;
    std::vector<int> ptr{0}, col;
    std::vector<double> val;
};

crs poisson(int m)
{
    velmbench::poisson_crs P = velmbench::poisson_2d(m);
    return {"poisson " + std::to_string(m) + "x" + std::to_string(m), m * m, std::move(P.row_ptr),
            std::move(P.col_idx), std::move(P.values)};
}

// 494_bus, rows sorted by column as Eigen keeps them; empty when absent.
bool read_bus(crs &A)
{
    // A is left untouched on each path that returns false.
    const std::string path = std::string(VELM_MATRIX_DIR) + "/494_bus.mtx";
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    mm_header h{};
    double *values = nullptr;
    int *row_ptr = nullptr, *col_idx = nullptr;
    const bool ok =
        mm_read_header(f, &h) == 0 && mm_read_crs(f, &h, &values, &row_ptr, &col_idx) == 0;
    std::fclose(f);
    if (!ok) return false;
    std::vector<Eigen::Triplet<double, int>> t;
    for (int i = 0; i < h.rows; ++i)
        for (int k = row_ptr[i]; k < row_ptr[i + 1]; ++k) t.emplace_back(i, col_idx[k], values[k]);
    std::free(values);
    std::free(row_ptr);
    std::free(col_idx);
    // Going through triplets sorts each row by column, which ilu0 relies on, and adds up entries
    // that share a position.
    sparse S(h.rows, h.cols);
    S.setFromTriplets(t.begin(), t.end());
    S.makeCompressed();
    A.name = "494_bus";
    A.n = h.rows;
    // The storage is row-major, so the outer index holds the row starts. Copying it this way needs
    // compressed storage, where each row ends exactly where the next begins.
    A.ptr.assign(S.outerIndexPtr(), S.outerIndexPtr() + A.n + 1);
    A.col.assign(S.innerIndexPtr(), S.innerIndexPtr() + S.nonZeros());
    A.val.assign(S.valuePtr(), S.valuePtr() + S.nonZeros());
    return true;
}

// The Map only views A's arrays. Converting it to the return type makes a copy, so the result
// stays valid independently of A.
sparse to_eigen(const crs &A)
{
    return Eigen::Map<const sparse>(A.n, A.n, static_cast<int>(A.val.size()), A.ptr.data(),
                                    A.col.data(), A.val.data());
}

// Samples half a cosine wave from 1 down to -1: n = 5 gives about 1, 0.707, 0, -0.707, -1. n must
// be at least 2, since n - 1 is the divisor.
std::vector<double> cosine_rhs(int n)
{
    std::vector<double> b(n);
    for (int i = 0; i < n; ++i) b[i] = std::cos(3.141592653589793 / (n - 1) * i);
    return b;
}

// ILU(0) for Eigen's solvers: the factorisation in the matrix's own
// pattern, applied with Eigen's sparse triangular solves.
class ilu0 {
public:
    ilu0() = default;
    template <typename M> explicit ilu0(const M &A) { compute(A); }
    // Nothing to prepare, as the factors reuse the pattern of A and compute copies it along with
    // the values.
    template <typename M> ilu0 &analyzePattern(const M &) { return *this; }
    template <typename M> ilu0 &factorize(const M &A) { return compute(A); }
    // Eliminates row by row in place. L goes below the diagonal, its unit diagonal implied, and U
    // on and above it. Each row needs its columns in ascending order and a stored, nonzero
    // diagonal entry. For rows (4, -1) and (-1, 4), the second row's first entry becomes -1 / 4 =
    // -0.25 and its diagonal 4 - (-0.25)(-1) = 3.75.
    template <typename M> ilu0 &compute(const M &A)
    {
        lu_ = A;
        const int n = static_cast<int>(lu_.rows());
        const int *ptr = lu_.outerIndexPtr(), *col = lu_.innerIndexPtr();
        double *val = lu_.valuePtr();
        // diag[i] is the position of row i's diagonal entry. where[c] is the position of column c
        // in the row being eliminated, or -1 if that row has no such entry.
        std::vector<int> diag(n), where(n, -1);
        for (int i = 0; i < n; ++i)
            for (int k = ptr[i]; k < ptr[i + 1]; ++k)
                if (col[k] == i) diag[i] = k;
        for (int i = 0; i < n; ++i) {
            for (int k = ptr[i]; k < ptr[i + 1]; ++k) where[col[k]] = k;
            // Ascending order matters here: val[k] must have received the updates from earlier
            // pivot rows before it is divided by its own pivot. The loop ends at the first column
            // that is not left of the diagonal.
            for (int k = ptr[i]; k < ptr[i + 1] && col[k] < i; ++k) {
                const int r = col[k];
                val[k] /= val[diag[r]];
                // Only the U part of row r is subtracted. An update that would land outside row
                // i's pattern is dropped, which is what keeps the factorisation free of fill-in.
                for (int e = diag[r] + 1; e < ptr[r + 1]; ++e)
                    if (where[col[e]] >= 0) val[where[col[e]]] -= val[k] * val[e];
            }
            // Clearing just the columns this row set keeps the cost proportional to the stored
            // entries instead of n per row.
            for (int k = ptr[i]; k < ptr[i + 1]; ++k) where[col[k]] = -1;
        }
        return *this;
    }
    // Forward substitution with L, then back substitution with U in place. UnitLower ignores the
    // stored diagonal, which belongs to U.
    template <typename Rhs> Eigen::VectorXd solve(const Eigen::MatrixBase<Rhs> &b) const
    {
        Eigen::VectorXd x = lu_.triangularView<Eigen::UnitLower>().solve(b);
        lu_.triangularView<Eigen::Upper>().solveInPlace(x);
        return x;
    }
    Eigen::ComputationInfo info() const { return Eigen::Success; }

private:
    sparse lu_;
};

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct measured {
    int iterations = 0;
    double seconds = 0; // iterations only, set-up excluded
    double residual = 0;
    // A run without iterations gives 0 instead of dividing by zero, and compare_method tests for
    // that before forming its ratio.
    double per_iteration() const { return iterations > 0 ? seconds / iterations : 0.0; }
};

measured run_ours(crs &A, const std::vector<double> &b, const char *options, double tol)
{
    lis_matrix M = nullptr;
    lis_vector bv = nullptr, x = nullptr;
    lis_matrix_create(A.n, 0, 0, &M);
    lis_matrix_set_crs(static_cast<int>(A.val.size()), A.ptr.data(), A.col.data(), A.val.data(), M);
    lis_matrix_assemble(&M, LIS_MATRIX_CRS);
    lis_vector_create(A.n, 0, 0, &bv);
    lis_vector_create(A.n, 0, 0, &x);
    std::copy(b.begin(), b.end(), lis_vector_values(bv));
    int opts[LIS_OPTIONS_LEN];
    double params[LIS_PARAMS_LEN];
    const char *argv[] = {"lis_bench"};
    lis_initialize(1, argv, nullptr, opts, params);
    lis_set_options(options, opts, params);
    // Set after the option string so that neither call above can replace them. The LIS constants
    // count from one, hence the - 1. The iteration limit equals the one in run_eigen.
    params[LIS_PARAMS_RESID - 1] = tol;
    opts[LIS_OPTIONS_MAXITER - 1] = 100000;
    double status[LIS_STATUS_LEN];
    const int code = lis_solve(M, bv, x, params, opts, status);
    // A failed solve is reported but its figures still enter the comparison.
    if (code != LIS_SUCCESS) std::printf("  (ours: code %d)\n", code);
    measured m{static_cast<int>(status[LIS_STATUS_ITER - 1]), status[LIS_STATUS_ITIMES - 1],
               status[LIS_STATUS_RESID - 1]};
    // The arrays given to the matrix belong to A's vectors and serve later rounds, so the matrix
    // is unset before it is destroyed.
    lis_matrix_unset(M);
    lis_matrix_destroy(M);
    lis_vector_destroy(bv);
    lis_vector_destroy(x);
    return m;
}

template <typename Solver>
measured run_eigen(const sparse &A, const std::vector<double> &b, double tol)
{
    Solver solver;
    solver.setTolerance(tol);
    solver.setMaxIterations(100000);
    // Builds the preconditioner before the clock starts, matching the iterations-only time that
    // run_ours reads from the status array.
    solver.compute(A);
    const Eigen::Map<const Eigen::VectorXd> rhs(b.data(), static_cast<Eigen::Index>(b.size()));
    const auto start = std::chrono::steady_clock::now();
    // solve returns a lazy expression; assigning it to a VectorXd is what runs the iterations.
    // With auto the clock would time nothing and the iteration count would not be ready.
    Eigen::VectorXd x = solver.solve(rhs);
    measured m{static_cast<int>(solver.iterations()), seconds_since(start), solver.error()};
    if (solver.info() != Eigen::Success) std::printf("  (Eigen: not converged)\n");
    return m;
}

// The two sides in turns; the median time per iteration of each, and a
// summary line of their ratio.
void compare_method(const std::string &matrix, const char *method, int rounds,
                    const std::function<measured()> &ours, const std::function<measured()> &eigen)
{
    // The samples hold times only, so the iteration counts in the table come from the last round
    // of each side.
    measured last_ours, last_eigen;
    const std::vector<velmbench::Samples> t =
        velmbench::alternate(rounds, {[&] { return (last_ours = ours()).per_iteration(); },
                                      [&] { return (last_eigen = eigen()).per_iteration(); }});
    const double mine = t[0].median(), theirs = t[1].median();
    // Times are converted from seconds to milliseconds. A ratio below 1 means the library is
    // faster: 8 ms against 10 ms prints 0.80.
    std::printf("%-18s %-18s %7d %10.4f %6.1f%% %7d %10.4f %6.1f%% %7.2f\n", matrix.c_str(), method,
                last_ours.iterations, mine * 1e3, 100 * t[0].spread(), last_eigen.iterations,
                theirs * 1e3, 100 * t[1].spread(), theirs > 0 ? mine / theirs : 0.0);
    velmbench::summary(
        velmbench::text("lis %s %s, time per iteration vs Eigen", matrix.c_str(), method),
        velmbench::time_text(mine), velmbench::time_text(theirs), theirs > 0 ? mine / theirs : 0.0,
        "<=1.00");
}

void compare(crs &A, double tol, int rounds)
{
    const std::vector<double> b = cosine_rhs(A.n);
    // Built once, outside the timed calls, and shared by the three methods and all their rounds.
    const sparse E = to_eigen(A);
    using namespace Eigen;
    // Lower | Upper makes Eigen multiply with the full stored matrix, not one triangle mirrored.
    // The identity must be named, because Eigen's CG defaults to the diagonal preconditioner.
    compare_method(
        A.name, "CG", rounds, [&] { return run_ours(A, b, "-i cg", tol); },
        [&] {
            return run_eigen<ConjugateGradient<sparse, Lower | Upper, IdentityPreconditioner>>(E, b,
                                                                                               tol);
        });
    compare_method(
        A.name, "CG + Jacobi", rounds, [&] { return run_ours(A, b, "-i cg -p jacobi", tol); },
        [&] {
            return run_eigen<
                ConjugateGradient<sparse, Lower | Upper, DiagonalPreconditioner<double>>>(E, b,
                                                                                          tol);
        });
    // ilu0 stands in for Eigen's IncompleteLUT, which picks entries by a drop tolerance and a fill
    // limit and so would not be the same preconditioner.
    compare_method(
        A.name, "BiCGSTAB + ILU(0)", rounds,
        [&] { return run_ours(A, b, "-i bicgstab -p ilu", tol); },
        [&] { return run_eigen<BiCGSTAB<sparse, ilu0>>(E, b, tol); });
}

} // namespace

int main(int argc, char **argv)
{
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const double tol = argc > 2 ? std::atof(argv[2]) : 1e-8;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    // Text that is not a number reads as 0 and is refused here. Writing !(tol > 0) also catches
    // NaN, which tol <= 0 would let through.
    if (m < 2 || !(tol > 0) || rounds < 1 || rounds > 100) {
        std::fprintf(stderr, "usage: %s [grid side >= 2] [tolerance > 0] [rounds 1..100]\n",
                     argv[0]);
        return 1;
    }
    std::printf("relative residual %g; time per iteration in ms, set-up excluded; median of %d "
                "rounds and spread\n",
                tol, rounds);
    // The column widths must stay in step with the row format in compare_method.
    std::printf("%-18s %-18s %7s %10s %7s %7s %10s %7s %7s\n", "matrix", "method", "iters", "ours",
                "spread", "iters", "Eigen", "spread", "ratio");
    crs P = poisson(m);
    compare(P, tol, rounds);
    crs bus;
    // The second matrix is optional: without it the program still exits with 0, having compared
    // the Poisson matrix alone.
    if (read_bus(bus))
        compare(bus, tol, rounds);
    else
        std::printf("494_bus not found under %s\n", VELM_MATRIX_DIR);
    return 0;
}
