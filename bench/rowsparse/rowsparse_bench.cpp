// Compressed-row products of the rowsparse module, reached through the
// server's registry exactly as the interpreter reaches them, against Eigen's
// row-major sparse matrix on the same arrays, in one run:
//   y = A * x   (velm_crs_mul_matrix_vector)
//   C = A * A   (velm_crs_mul_matrix_matrix, result sorted by row)
// on a 2-D Poisson matrix and on a real Matrix Market matrix.
//
//   rowsparse_bench [grid [matrix.mtx]]     default grid 450 (about 10^6 entries)
#include <Eigen/SparseCore>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "core/registry.h"
#include "crs_matrix.h"
#include "mmio.h"
#include "module_timing.h"
#include "report.h"
#include "velm/crs_record.h"
#include "velm/velm.h"

namespace {

using Crs = velmbench::crs_matrix;
using velmbench::crs_object;
using velmbench::now;
using velmbench::quiet_stdout;

// A Matrix Market file with every row sorted by column; empty on failure.
Crs read_file(const std::string &path)
{
    Crs A;
    FILE *file = std::fopen(path.c_str(), "r");
    if (!file) return A;
    mm_header h{};
    double *values = nullptr;
    int *row_ptr = nullptr, *col_idx = nullptr;
    // A failed read leaves rows at 0, which is how main tells that there is no matrix to time.
    if (mm_read_header(file, &h) == 0 && mm_read_crs(file, &h, &values, &row_ptr, &col_idx) == 0) {
        A.rows = h.rows;
        A.cols = h.cols;
        // The row starts are copied unchanged: sorting moves entries only within their own row, so
        // each row keeps its length.
        A.row_ptr.assign(row_ptr, row_ptr + h.rows + 1);
        for (int i = 0; i < h.rows; ++i) {
            std::vector<std::pair<int, double>> row;
            for (int k = row_ptr[i]; k < row_ptr[i + 1]; ++k)
                row.emplace_back(col_idx[k], values[k]);
            // Comparing columns alone and sorting stably keeps duplicates in file order: columns
            // 3, 1, 3 with values a, b, c become 1:b, 3:a, 3:c. Duplicates are not summed.
            std::stable_sort(row.begin(), row.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &[c, v] : row) {
                A.col_idx.push_back(c);
                A.values.push_back(v);
            }
        }
    }
    std::fclose(file);
    // These start as null, and free accepts null, so a failed header read can share this path.
    std::free(values);
    std::free(row_ptr);
    std::free(col_idx);
    return A;
}

// Both pointers stay null unless main finds an implementation; compare calls them unchecked, so
// main tests them first.
struct Entry {
    module_fn matrix_vector = nullptr, matrix_matrix = nullptr;
};

// Best time per call over `repeats` samples of `inner` calls of `body`.
template <class F> double best_of(int repeats, int inner, F &&body)
{
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        const double t0 = now();
        for (int k = 0; k < inner; ++k) body();
        best = std::min(best, (now() - t0) / inner);
    }
    return best;
}

// Times both products on one matrix, which must be square because A is multiplied by itself. E and
// ex are views that copy nothing, so A and x have to outlive the last Eigen call.
void compare(const char *label, const Crs &A, const Entry &entry, int format_id)
{
    const long nnz = (long)A.values.size();
    using Matrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    const Eigen::Map<const Matrix> E(A.rows, A.cols, (int)nnz, A.row_ptr.data(), A.col_idx.data(),
                                     A.values.data());
    velm_object *M = crs_object(A, format_id);
    velm_object *x = nullptr;
    {
        quiet_stdout quiet;
        x = velm_object_new_column_vector(VELM_PREC_DOUBLE, A.cols);
    }
    double *xd = static_cast<double *>(x->u.vector.data);
    // The values cycle from 1.0 to 3.0 in steps of 0.125, all exact in binary: k = 16 gives 3.0
    // and k = 17 starts again at 1.0.
    for (int k = 0; k < A.cols; ++k) xd[k] = 1.0 + (k % 17) * 0.125;
    const Eigen::Map<const Eigen::VectorXd> ex(xd, A.cols);

    // Samples of enough calls that even a small matrix takes measurable time.
    const int repeats = 7;
    // Calls per sample shrink as the matrix grows: 1000 entries give 2000 vector and 200 matrix
    // products, while 10^7 give 0 after truncation, raised to 1. The inner max avoids dividing by
    // zero for a matrix without entries.
    const int mv_inner = std::max(1, (int)(2e6 / std::max(nnz, 1L)));
    const int mm_inner = std::max(1, (int)(2e5 / std::max(nnz, 1L)));
    Eigen::VectorXd ey(A.rows);
    double checksum_ours = 0, checksum_eigen = 0;
    double ours_mv, eigen_mv, ours_mm, eigen_mm;
    long ours_nnz = 0, eigen_nnz = 0;
    {
        quiet_stdout quiet;
        auto ours_matrix_vector = [&] {
            // The call is told of two operands and leaves its result in the third slot. Each call
            // yields an object that is freed here, so creating and freeing it is part of the
            // measured time.
            module_arg argv[3] = {{M, nullptr}, {x, nullptr}, {nullptr, nullptr}};
            entry.matrix_vector(2, argv);
            checksum_ours = static_cast<double *>(argv[2].object->u.vector.data)[A.rows / 2];
            velm_object_free(argv[2].object);
        };
        auto eigen_matrix_vector = [&] {
            // noalias lets Eigen write straight into ey, allocated once outside the timing,
            // instead of going through a temporary.
            ey.noalias() = E * ex;
            checksum_eigen = ey[A.rows / 2];
        };
        auto ours_matrix_matrix = [&] {
            module_arg argv[3] = {{M, nullptr}, {M, nullptr}, {nullptr, nullptr}};
            entry.matrix_matrix(2, argv);
            ours_nnz = static_cast<crs_record *>(argv[2].object->u.matrix.storage)->nnz;
            velm_object_free(argv[2].object);
        };
        auto eigen_matrix_matrix = [&] {
            // C is built and destroyed on every call, so Eigen's time includes the result's
            // allocation and release, as on the other side.
            Matrix C = E * E;
            eigen_nnz = C.nonZeros();
        };
        // Samples alternate between the two so that a busy machine slows both.
        ours_mv = eigen_mv = ours_mm = eigen_mm = 1e300;
        // One sample per call, with the minimum kept here: best_of(repeats, ...) would run all
        // samples of one side in a row and lose the alternation.
        for (int r = 0; r < repeats; ++r) {
            ours_mv = std::min(ours_mv, best_of(1, mv_inner, ours_matrix_vector));
            eigen_mv = std::min(eigen_mv, best_of(1, mv_inner, eigen_matrix_vector));
            ours_mm = std::min(ours_mm, best_of(1, mm_inner, ours_matrix_matrix));
            eigen_mm = std::min(eigen_mm, best_of(1, mm_inner, eigen_matrix_matrix));
        }
        // Only now may x go, since ex reads its storage in every round.
        velm_object_free(x);
        velm_object_free(M);
    }
    std::printf("%s: %d x %d, %ld entries\n", label, A.rows, A.cols, nnz);
    // The middle element of y and the entry counts are printed for comparison by eye; they do not
    // affect the exit status.
    std::printf("  A*x  rowsparse %10.4f ms   Eigen %10.4f ms   ratio %.3f   (y[n/2] %g / %g)\n",
                1e3 * ours_mv, 1e3 * eigen_mv, ours_mv / eigen_mv, checksum_ours, checksum_eigen);
    std::printf("  A*A  rowsparse %10.4f ms   Eigen %10.4f ms   ratio %.3f   (nnz %ld / %ld)\n",
                1e3 * ours_mm, 1e3 * eigen_mm, ours_mm / eigen_mm, ours_nnz, eigen_nnz);
    // The Poisson label has no slash and is used whole.
    const char *slash = std::strrchr(label, '/'); // a file: its name is enough
    const char *name = slash ? slash + 1 : label;
    velmbench::summary(velmbench::text("rowsparse A*x %s vs Eigen", name),
                       velmbench::time_text(ours_mv), velmbench::time_text(eigen_mv),
                       ours_mv / eigen_mv, "<=1.00");
    velmbench::summary(velmbench::text("rowsparse A*A %s vs Eigen", name),
                       velmbench::time_text(ours_mm), velmbench::time_text(eigen_mm),
                       ours_mm / eigen_mm, "<=1.00");
}

} // namespace

int main(int argc, char **argv)
{
    // Text that is not a number makes atoi return 0, so it selects 450 just as a negative size
    // does.
    const int grid = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 450;
    const std::string file = argc > 2 ? argv[2] : std::string(VELM_MATRIX_DIR) + "/494_bus.mtx";
    Entry entry;
    int format_id = -1;
    {
        quiet_stdout quiet;
        init_module_stack();
        load_modules(VELM_FORMAT_MODULES);
        // The id is looked up after the modules are loaded, and both operator lookups below depend
        // on it.
        format_id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
        module_impl *mv = velm_find_binary_op_impl(VELM_OP_MUL, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                                                   format_id, VELM_KIND_COLUMN_VECTOR, -1);
        module_impl *mm = velm_find_binary_op_impl(VELM_OP_MUL, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                                                   format_id, VELM_KIND_MATRIX, format_id);
        // The function pointer is copied out before the lookup's record is freed; a null record
        // leaves the entry null for the check below.
        if (mv) entry.matrix_vector = mv->fn;
        if (mm) entry.matrix_matrix = mm->fn;
        std::free(mv);
        std::free(mm);
    }
    if (format_id < 0 || !entry.matrix_vector || !entry.matrix_matrix) {
        std::fprintf(stderr, "rowsparse_bench: the rowsparse module is not in %s\n",
                     VELM_FORMAT_MODULES);
        return 1;
    }
    const Crs poisson = velmbench::poisson_matrix(grid);
    // The temporary label string lives until the whole call ends, so the pointer stays valid
    // throughout compare.
    compare(("2-D Poisson " + std::to_string(grid) + " x " + std::to_string(grid)).c_str(), poisson,
            entry, format_id);
    const Crs real = read_file(file);
    // An unreadable file is skipped silently, and the program still returns 0 with the Poisson
    // results.
    if (real.rows > 0) compare(file.c_str(), real, entry, format_id);
    return 0;
}
