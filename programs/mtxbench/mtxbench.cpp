// mtxbench: solves a Matrix Market system with the iterative-solver library
// directly, without the server, and reports what the solve took.
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lis.h"
#include "mmio.h"

namespace {

constexpr double pi = 3.141592653589793;

struct command_line {
    bool cosine = false;
    bool verbose = false;
    int first_word = 0; // argv index of the file name; LIS options follow it
};

// The LIS option words: the file name in the place of a program name, then
// the words after it, less one "--" that separates them.
std::vector<const char *> lis_words(int argc, char **argv, int first_word)
{
    std::vector<const char *> words{argv[first_word]};
    int k = first_word + 1;
    if (k < argc && std::strcmp(argv[k], "--") == 0) ++k;
    for (; k < argc; ++k) words.push_back(argv[k]);
    return words;
}

int usage(const char *program)
{
    std::printf("Usage: %s [-C] [-v] filename.mtx [-- lis_options]\n"
                "-C  defines RHS vector b based on cos(theta), 0 <= theta <= pi\n"
                "-v  verbose mode\n",
                program);
    return -1;
}

bool parse_command_line(int argc, char **argv, command_line &cl)
{
    int c;
    opterr = 0; // the usage line is the only complaint
    // "+": the options end at the file name; the words after it are LIS's.
    while ((c = getopt(argc, argv, "+Cv")) != -1) {
        switch (c) {
        case 'C': cl.cosine = true; break;
        case 'v': cl.verbose = true; break;
        default: return false;
        }
    }
    if (optind >= argc) return false;
    cl.first_word = optind;
    return true;
}

struct crs_arrays {
    mm_header header{};
    double *values = nullptr;
    int *row_ptr = nullptr;
    int *col_idx = nullptr;
    int nnz() const { return row_ptr[header.rows]; }
};

bool read_matrix(const char *path, crs_arrays &m)
{
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
        return false;
    }
    const bool ok = mm_read_header(file, &m.header) == 0 &&
                    mm_read_crs(file, &m.header, &m.values, &m.row_ptr, &m.col_idx) == 0;
    std::fclose(file);
    return ok;
}

// Row sums of A, or cos(pi/(n-1) * i); a vector of one element takes
// theta = 0.
void fill_rhs(const crs_arrays &m, bool cosine, lis_vector b)
{
    const int n = m.header.cols;
    if (cosine) {
        for (int i = 0; i < n; ++i) lis_vector_set(i, n > 1 ? std::cos(pi / (n - 1) * i) : 1.0, b);
        return;
    }
    for (int i = 0; i < n && i < m.header.rows; ++i) {
        double sum = 0.0;
        for (int k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) sum += m.values[k];
        lis_vector_set(i, sum, b);
    }
}

void report(const double *status, const int *options, int n, int nnz)
{
    const double time = status[LIS_STATUS_TIMES - 1];
    const int iters = static_cast<int>(status[LIS_STATUS_RET - 1]) == LIS_MAXITER
                          ? options[LIS_OPTIONS_MAXITER - 1]
                          : static_cast<int>(status[LIS_STATUS_ITER - 1]);
    const double mflop =
        static_cast<double>(int64_t{iters} * (int64_t{2} * nnz + int64_t{12} * n + 3) +
                            int64_t{4} * n) *
        9.5367431640625e-07;
    std::printf("%lf sec\n", time);
    std::printf("#iters = %d\n", iters);
    std::printf("||b-Ax|| = %.6e\n", status[LIS_STATUS_RESID - 1]);
    std::printf("%lf Mflop, %lf Mflops\n", mflop, mflop / time);
}

// What a solve that did not succeed ended with, on standard error; true
// when it still solved something (it stopped at the iteration limit).
bool report_failure(int code)
{
    switch (code) {
    case LIS_SUCCESS: return true;
    case LIS_MAXITER:
        std::fprintf(stderr, "mtxbench: the solve stopped at the iteration limit\n");
        return true;
    case LIS_ILL_OPTION:
        std::fprintf(stderr, "mtxbench: no solve: illegal option, argument or size\n");
        return false;
    case LIS_BREAKDOWN: std::fprintf(stderr, "mtxbench: the solve broke down\n"); return false;
    case LIS_OUT_OF_MEMORY:
        std::fprintf(stderr, "mtxbench: no solve: out of memory\n");
        return false;
    default: std::fprintf(stderr, "mtxbench: the solve failed (status %d)\n", code); return false;
    }
}

} // namespace

int main(int argc, char **argv)
{
    command_line cl;
    if (!parse_command_line(argc, argv, cl)) return usage(argv[0]);
    const char *path = argv[cl.first_word];
    crs_arrays m;
    if (!read_matrix(path, m)) return -1;
    const int rows = m.header.rows, n = m.header.cols, nnz = m.nnz();
    std::printf("%s: %d x %d matrix (%d elements)\n", path, rows, n, nnz);

    int options[LIS_OPTIONS_LEN] = {};
    double params[LIS_PARAMS_LEN] = {};
    const std::vector<const char *> words = lis_words(argc, argv, cl.first_word);
    lis_initialize(static_cast<int>(words.size()), words.data(), nullptr, options, params);

    lis_matrix A = nullptr;
    lis_vector b = nullptr, x = nullptr;
    if (lis_matrix_create(rows, 0, 0, &A) != LIS_SUCCESS ||
        lis_vector_create(n, 0, 0, &b) != LIS_SUCCESS ||
        lis_vector_create(n, 0, 0, &x) != LIS_SUCCESS) {
        std::fprintf(stderr, "mtxbench: out of memory\n");
        return -1;
    }
    // The matrix takes the reader's arrays and frees them when destroyed.
    lis_matrix_set_crs(nnz, m.row_ptr, m.col_idx, m.values, A);
    lis_matrix_assemble(&A, LIS_MATRIX_CRS);
    fill_rhs(m, cl.cosine, b);
    lis_vector_set_all(0.0, x);

    double status[LIS_STATUS_LEN] = {};
    lis_solve(A, b, x, params, options, status);
    const bool solved = report_failure(static_cast<int>(status[LIS_STATUS_RET - 1]));
    if (cl.verbose && solved) report(status, options, n, nnz);

    lis_matrix_destroy(A);
    lis_vector_destroy(b);
    lis_vector_destroy(x);
    lis_finalize();
    return solved ? 0 : -1;
}
