#include "workspace.h"

#include <algorithm>

namespace lis {

namespace {

int option(const int *options, int position)
{
    return options[position - 1];
}

} // namespace

double solver_vectors(const int *options, double n)
{
    const double ell = option(options, LIS_OPTIONS_ELL);
    const double m = option(options, LIS_OPTIONS_M);
    const double restart = std::min<double>(option(options, LIS_OPTIONS_RESTART), std::max(n, 1.0));
    switch (option(options, LIS_OPTIONS_SOLVER)) {
    case LIS_SOLVER_CG: return 4;
    case LIS_SOLVER_BICG: return 8;
    case LIS_SOLVER_CGS: return 9;
    case LIS_SOLVER_BICGSTAB: return 8;
    case LIS_SOLVER_BICGSTABL: return 2 * ell + 5 + (ell + 1) * (ell + 1) / std::max(n, 1.0);
    case LIS_SOLVER_GPBICG: return 13;
    case LIS_SOLVER_QMR: return 11;
    case LIS_SOLVER_ORTHOMIN: return 2 * m + 3;
    case LIS_SOLVER_GMRES: return restart + 5 + (restart + 1) * (restart + 1) / std::max(n, 1.0);
    case LIS_SOLVER_JACOBI: return 3;
    default: return 2; // Gauss-Seidel and SOR
    }
}

namespace {

// Whether the solve reads the matrix by rows (a dense matrix is converted).
bool reads_rows(const int *options)
{
    const int solver = option(options, LIS_OPTIONS_SOLVER);
    if (solver == LIS_SOLVER_GS || solver == LIS_SOLVER_SOR) return true;
    if (solver == LIS_SOLVER_JACOBI) return false;
    const int precon = option(options, LIS_OPTIONS_PRECON);
    if (precon == LIS_PRECON_TYPE_HYBRID) {
        // a stationary inner solver, or A^T for BiCG
        const int inner = option(options, LIS_OPTIONS_PSOLVER);
        return inner == LIS_SOLVER_GS || inner == LIS_SOLVER_SOR || solver == LIS_SOLVER_BICG;
    }
    return precon == LIS_PRECON_TYPE_ILU || precon == LIS_PRECON_TYPE_SSOR ||
           precon == LIS_PRECON_TYPE_IS || precon == LIS_PRECON_TYPE_SAI ||
           precon == LIS_PRECON_TYPE_RIC2S || precon == LIS_PRECON_TYPE_SAAMG;
}

} // namespace

int64_t solve_workspace(const lis_matrix_struct &A, const int *options)
{
    const double n = A.n;
    const bool dense = A.storage == LIS_MATRIX_DNS;
    const double entries = dense ? n * n : A.nnz;
    constexpr double real = sizeof(double), index = sizeof(int);
    // The solver's vectors, the confirming residual and the scaled unknowns.
    double bytes = (solver_vectors(options, n) + 2) * n * real;
    if (option(options, LIS_OPTIONS_SCALE) != LIS_SCALE_NONE)
        bytes += entries * real + 2 * n * real;
    if (dense && reads_rows(options)) bytes += entries * (real + index) + n * index;
    switch (option(options, LIS_OPTIONS_PRECON)) {
    case LIS_PRECON_TYPE_JACOBI: bytes += n * real; break;
    case LIS_PRECON_TYPE_ILU:
        // sorted rows, level-0 pattern and the two factors, with the diagonal
        bytes += (entries + n) * (2 * (real + index) + 2 * index) + 3 * n * real;
        break;
    case LIS_PRECON_TYPE_SSOR: bytes += entries * (real + index) + 3 * n * real; break;
    // The finest level's diagonal, strength graph and prolongator; the coarse
    // levels are admitted as they are built.
    case LIS_PRECON_TYPE_SAAMG: bytes += (entries + n) * (real + 2 * index) + 4 * n * real; break;
    default: break;
    }
    return bytes < 9.2e18 ? static_cast<int64_t>(bytes) : INT64_MAX;
}

} // namespace lis
