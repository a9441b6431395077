// cgstandalone: the reference kit's conjugate gradient on a Matrix Market
// system, without the server, for one or more equal right-hand sides.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "mmio.h"
#include "ovi_kit.h"
#include "wtime.h"

namespace {

constexpr int kUsageExit = -1;

struct Options {
    bool verbose = false;
    bool cosine = false;
    int nrhs = 1;
    int maxiter = 0; // 0: the number of rows
    const char *file_name = nullptr;
};

// The matrix as the reader hands it over (malloc'ed arrays).
struct CrsArrays {
    int rows = 0, cols = 0;
    double *values = nullptr;
    int *row_ptr = nullptr;
    int *col_idx = nullptr;
    CrsArrays() = default;
    CrsArrays(const CrsArrays &) = delete;
    CrsArrays &operator=(const CrsArrays &) = delete;
    ~CrsArrays()
    {
        std::free(values);
        std::free(row_ptr);
        std::free(col_idx);
    }
    int stored() const { return row_ptr[rows]; }
};

[[noreturn]] void usage(const char *program)
{
    std::printf("Usage: %s [-v] [-C] [-r nrhs] [-X maxiter] filename.mtx\n", program);
    std::exit(kUsageExit);
}

// A count as atoi reads it: leading digits; no digits gives 0, and values
// beyond int are clamped so that they cannot wrap into the valid range.
int parse_count(const char *text)
{
    errno = 0;
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

Options parse_options(int argc, char **argv)
{
    Options options;
    opterr = 0; // the usage line is the only complaint
    int c;
    while ((c = getopt(argc, argv, "vCr:X:")) != -1) {
        switch (c) {
        case 'v': options.verbose = true; break;
        case 'C': options.cosine = true; break;
        case 'r':
            options.nrhs = parse_count(optarg);
            if (options.nrhs <= 0) {
                std::printf("Error: nrhs <= 0\n");
                std::exit(kUsageExit);
            }
            break;
        case 'X':
            options.maxiter = parse_count(optarg);
            if (options.maxiter <= 0) {
                std::printf("Error: maxiter <= 0\n");
                std::exit(kUsageExit);
            }
            break;
        default: usage(argv[0]);
        }
    }
    if (optind >= argc) usage(argv[0]);
    options.file_name = argv[optind];
    return options;
}

bool read_matrix(const char *file_name, CrsArrays &A)
{
    FILE *file = std::fopen(file_name, "r");
    if (!file) {
        std::perror(file_name);
        return false;
    }
    mm_header header{};
    const bool ok = mm_read_header(file, &header) == 0 &&
                    mm_read_crs(file, &header, &A.values, &A.row_ptr, &A.col_idx) == 0;
    std::fclose(file);
    if (!ok) return false;
    A.rows = header.rows;
    A.cols = header.cols;
    return true;
}

// b[i] = cos(pi/(n-1) * i), or the row sums of A. A single unknown takes
// the angle 0 rather than 0/0.
void fill_first_rhs(const CrsArrays &A, bool cosine, double *b)
{
    const int n = A.cols;
    if (cosine) {
        const double pi = 3.141592653589793;
        const double step = n > 1 ? pi / (n - 1) : 0.0;
        for (int i = 0; i < n; ++i) b[i] = std::cos(step * i);
        return;
    }
    for (int i = 0; i < A.rows; ++i) {
        double sum = 0.0;
        for (int k = A.row_ptr[i]; k < A.row_ptr[i + 1]; ++k) sum += A.values[k];
        b[i] = sum;
    }
}

double residual_norm(const CrsArrays &A, const double *b, const double *x)
{
    double sum = 0.0;
    for (int i = 0; i < A.rows; ++i) {
        double r = b[i];
        for (int k = A.row_ptr[i]; k < A.row_ptr[i + 1]; ++k) r -= A.values[k] * x[A.col_idx[k]];
        sum += r * r;
    }
    return std::sqrt(sum);
}

ovi_matrix kit_record(const CrsArrays &A)
{
    ovi_matrix record{};
    record.format = OVI_CRS;
    record.origin = 0;
    record.row_offset = 0;
    record.n = A.rows;
    record.nnz = A.stored();
    record.values = A.values;
    record.ptr = A.row_ptr;
    record.index = A.col_idx;
    return record;
}

// Solves for every column of b in turn; stops at the first that does not
// converge.
void solve_all(const ovi_matrix &record, const Options &options, int maxiter,
               const std::vector<double> &b, std::vector<double> &x)
{
    const size_t n = static_cast<size_t>(record.n);
    std::vector<double> work(4 * n);
    const double rparam[] = {1e-12};
    int iparam[] = {maxiter, 0, options.verbose ? 1 : 0};
    for (int k = 0; k < options.nrhs; ++k) {
        iparam[0] = maxiter;
        const size_t column = static_cast<size_t>(k) * n;
        if (ovi_cg(b.data() + column, x.data() + column, work.data(), rparam, iparam, &record) ==
            OVI_MAXITER) {
            std::fprintf(stderr, "Error: too many iterations (abort)\n");
            break;
        }
    }
}

int run(const Options &options)
{
    CrsArrays A;
    if (!read_matrix(options.file_name, A)) return kUsageExit;
    std::printf("%s: %d x %d matrix (%d elements)\n", options.file_name, A.rows, A.cols,
                A.stored());
    // The kit's record is square of order rows while the vectors have cols
    // elements; anything else would run the solver off its arrays.
    if (A.rows != A.cols) {
        std::fprintf(stderr, "Error: not a square matrix\n");
        return kUsageExit;
    }
    const int n = A.cols;
    const int maxiter = options.maxiter > 0 ? options.maxiter : A.rows;

    const size_t length = static_cast<size_t>(n) * static_cast<size_t>(options.nrhs);
    std::vector<double> b(length), x(length, 0.0);
    fill_first_rhs(A, options.cosine, b.data());
    for (int k = 1; k < options.nrhs; ++k)
        std::copy(b.begin(), b.begin() + n, b.begin() + static_cast<size_t>(k) * n);

    const ovi_matrix record = kit_record(A);
    const double start = wtime();
    solve_all(record, options, maxiter, b, x);
    std::printf("%8lf sec.\n", wtime() - start);
    std::printf("||b-Ax|| = %e\n", residual_norm(A, b.data(), x.data()));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parse_options(argc, argv);
    try {
        return run(options);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Error: out of memory\n");
        return kUsageExit;
    }
}
