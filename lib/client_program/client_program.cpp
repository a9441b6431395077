/*
 * Moves linear systems between files, local arrays and named variables on the server, then reports
 * how well they were solved. The matrix arrays belong to crs_system or band_system and the
 * right-hand sides to vectors; the put functions only lend them to a client_object. solve_rhs
 * sends the solve statements and fetches the solutions. The residual comes either from the local
 * arrays or from the server's b<k>, x<k> and A, and the latter needs a solve without -m first,
 * since that mode stores the numbered names.
 */
#include "client_program.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "velm/client.h"

namespace velm::programs {

namespace {

constexpr double pi = 3.141592653589793;

FILE *open_matrix(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file) std::fprintf(stderr, "%s: %s\n", path, std::strerror(errno));
    return file;
}

// Frees what VELM_GET placed in obj on every way out of the scope, including the early returns
// after a failed check. Keep it off objects built for a put, whose arrays belong to the caller.
struct value_release {
    client_object &obj;
    ~value_release()
    {
        std::free(obj.data);
        std::free(obj.row_ptr);
        std::free(obj.col_idx);
    }
};

// A double matrix of the given format; the caller adds what the format needs.
client_object double_matrix(const char *format, int rows, int cols, void *data)
{
    client_object obj{};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = VELM_PREC_DOUBLE;
    obj.format_name = format;
    obj.rows = rows;
    obj.cols = cols;
    obj.data = data;
    return obj;
}

// -1 stands for a value that is not a plain run of elements, such as a sparse or band matrix. It
// can equal no count of zero or more, so get_doubles rejects such a value.
int64_t element_count(const client_object &obj)
{
    switch (obj.kind) {
    case VELM_KIND_SCALAR: return 1;
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR: return obj.vector_length;
    case VELM_KIND_MATRIX:
        // One operand is widened first so that the product is taken in 64 bits: 50000 x 50000 is
        // 2500000000, more than an int holds.
        if (obj.format_name && std::strcmp(obj.format_name, VELM_FORMAT_DENSE) == 0)
            return int64_t{obj.rows} * obj.cols;
        return -1;
    default: return -1;
    }
}

} // namespace

crs_system::~crs_system()
{
    std::free(values);
    std::free(row_ptr);
    std::free(col_idx);
}

band_system::~band_system()
{
    std::free(band);
}

bool read_crs_file(const char *path, crs_system &m)
{
    FILE *file = open_matrix(path);
    if (!file) return false;
    // The arrays are read only after the header succeeds, because their reader works from it.
    // Arrays stored in m are left to its destructor.
    const bool ok = mm_read_header(file, &m.header) == 0 &&
                    mm_read_crs(file, &m.header, &m.values, &m.row_ptr, &m.col_idx) == 0;
    std::fclose(file);
    return ok;
}

bool read_band_file(const char *path, band_system &m)
{
    FILE *file = open_matrix(path);
    if (!file) return false;
    const bool ok = mm_read_header(file, &m.header) == 0 &&
                    mm_read_band(file, &m.header, &m.band, &m.kl, &m.ku, 0) == 0;
    std::fclose(file);
    return ok;
}

std::vector<double> row_sums(const crs_system &m)
{
    std::vector<double> b(std::size_t(m.cols()), 0.0);
    // Both bounds are needed: cols limits b and rows limits row_ptr. With 3 rows and 5 columns,
    // b[3] and b[4] stay 0. For a square matrix the result is A times a vector of ones, so the
    // exact solution is known.
    for (int i = 0; i < m.cols() && i < m.rows(); ++i) {
        double sum = 0.0;
        for (int k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) sum += m.values[k];
        b[std::size_t(i)] = sum;
    }
    return b;
}

std::vector<double> cosine_rhs(int n)
{
    std::vector<double> b(std::size_t(n > 0 ? n : 0));
    // A single entry would divide by zero here. For n = 5 the step is pi/4 and the values run from
    // 1 down to -1.
    const double step = n > 1 ? pi / (n - 1) : 0.0;
    for (int i = 0; i < n; ++i) b[std::size_t(i)] = std::cos(i * step);
    return b;
}

bool parse_int(const char *text, int &value)
{
    const char *end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, value);
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail. "12x" also fails,
    // but only after value has become 12, so value is meaningful only on true.
    return error == std::errc() && stop == end && stop != text;
}

std::string numbered(const char *pattern, int k)
{
    char text[64];
    // k is passed twice to serve patterns with one or two %d; printf ignores a surplus argument.
    // Longer results are cut to 63 characters.
    std::snprintf(text, sizeof text, pattern, k, k);
    return text;
}

std::string reset_then(const std::string &name, const std::string &statement)
{
    return name + " = 0; " + statement;
}

bool parse_rhs_command_line(int argc, char **argv, const char *options, const char *usage,
                            rhs_settings &s, const std::function<bool(int)> &own)
{
    // Silences getopt's own messages, as the usage line replaces them. An unknown switch or a
    // missing argument arrives as '?' and goes to own, which has to return false for it.
    opterr = 0;
    bool known = true;
    int c;
    while (known && (c = getopt(argc, argv, options)) != -1) {
        switch (c) {
        case 'm': s.matrix_rhs = true; break;
        case 'r': known = parse_int(optarg, s.nrhs); break;
        default: known = own(c); break;
        }
    }
    if (!known || optind >= argc) {
        std::printf("Usage: %s %s\n", argv[0], usage);
        return false;
    }
    s.path = argv[optind];
    if (s.nrhs <= 0) {
        std::printf("Error: nrhs <= 0\n");
        return false;
    }
    return true;
}

bool allocate_rhs(const rhs_settings &s, int n, std::vector<double> &b, std::vector<double> &x)
{
    // Without -m one column is enough whatever nrhs is, because solve_vectors sends the same b and
    // reuses the same x for each k.
    const int columns = s.matrix_rhs ? s.nrhs : 1;
    return allocate_doubles(b, n, columns) && allocate_doubles(x, n, columns);
}

void repeat_first_column(std::vector<double> &b, int n)
{
    const std::size_t rows = std::size_t(n);
    // Starts at the second column; n = 3 with 9 values copies to offsets 3 and 6. Without the rows
    // > 0 test an empty column would never advance the loop.
    for (std::size_t at = rows; rows > 0 && at + rows <= b.size(); at += rows)
        std::copy(b.begin(), b.begin() + std::ptrdiff_t(rows), b.begin() + std::ptrdiff_t(at));
}

bool allocate_doubles(std::vector<double> &v, int64_t n, int64_t count)
{
    // Dividing keeps the check itself from overflowing, and count == 0 is tested first to avoid a
    // zero divisor. A size above max_size would make assign throw length_error, which the handler
    // below does not catch.
    if (n >= 0 && count >= 0 && (count == 0 || n <= int64_t(v.max_size()) / count)) {
        try {
            v.assign(std::size_t(n * count), 0.0);
            return true;
        } catch (const std::bad_alloc &) {
        }
    }
    std::fprintf(stderr, "Error: out of memory\n");
    return false;
}

int put_crs(const char *name, const crs_system &m)
{
    return put_crs(name, m.rows(), m.cols(), m.nnz(), m.row_ptr, m.col_idx, m.values);
}

int put_crs(const char *name, int rows, int cols, int nnz, int *row_ptr, int *col_idx,
            double *values)
{
    client_object obj = double_matrix(VELM_FORMAT_CRS, rows, cols, values);
    obj.nnz = nnz;
    obj.row_ptr = row_ptr;
    obj.col_idx = col_idx;
    return VELM_PUT(name, &obj);
}

int put_column_vector(const char *name, double *values, int n)
{
    client_object obj{};
    obj.kind = VELM_KIND_COLUMN_VECTOR;
    obj.precision = VELM_PREC_DOUBLE;
    obj.vector_length = n;
    obj.data = values;
    return VELM_PUT(name, &obj);
}

int put_dense(const char *name, double *values, int rows, int cols)
{
    client_object obj = double_matrix(VELM_FORMAT_DENSE, rows, cols, values);
    return VELM_PUT(name, &obj);
}

int put_band(const char *name, double *band, int rows, int cols, int kl, int ku)
{
    client_object obj = double_matrix(VELM_FORMAT_BAND, rows, cols, band);
    obj.kl = kl;
    obj.ku = ku;
    return VELM_PUT(name, &obj);
}

int get_doubles(const char *name, double *dst, int64_t count)
{
    client_object obj{};
    if (VELM_GET(&obj, name) != 0) return -1;
    value_release release{obj};
    // A scalar is refused even when count is 1, where element_count alone would accept it.
    if (obj.kind == VELM_KIND_SCALAR || obj.precision != VELM_PREC_DOUBLE ||
        element_count(obj) != count) {
        std::fprintf(stderr, "Error: \"%s\" is not a double vector of %lld elements (ignored)\n",
                     name, static_cast<long long>(count));
        return -1;
    }
    // An empty value may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) std::memcpy(dst, obj.data, std::size_t(count) * sizeof(double));
    return 0;
}

int get_double_scalar(const char *name, double &value)
{
    client_object obj{};
    if (VELM_GET(&obj, name) != 0) return -1;
    value_release release{obj};
    // The int 0 stored by reset_then fails the precision test, which is how a statement that left
    // no result is noticed.
    if (obj.kind != VELM_KIND_SCALAR || obj.precision != VELM_PREC_DOUBLE) {
        std::fprintf(stderr, "Error: \"%s\" is not a double scalar (ignored)\n", name);
        return -1;
    }
    value = *static_cast<const double *>(obj.data);
    return 0;
}

namespace {

std::vector<bool> solve_vectors(const rhs_settings &s, const char *matrix, int n,
                                std::vector<double> &b, std::vector<double> &x)
{
    for (int k = 0; k < s.nrhs; ++k) {
        put_column_vector(numbered("b%d", k).c_str(), b.data(), n);
        const std::string x_k = numbered("x%d", k);
        VELM_EXEC(reset_then(x_k, x_k + " = " + matrix + " \\ " + numbered("b%d", k)).c_str());
    }
    // Success is judged by the get alone. Each fetch overwrites x, so at the end it holds the last
    // solution that came back, and a failed get leaves the previous one in place.
    std::vector<bool> fetched(std::size_t(s.nrhs));
    for (int k = 0; k < s.nrhs; ++k)
        fetched[std::size_t(k)] = get_doubles(numbered("x%d", k).c_str(), x.data(), n) == 0;
    return fetched;
}

bool solve_matrix(const rhs_settings &s, const char *matrix, int n, std::vector<double> &b,
                  std::vector<double> &x)
{
    // b and x must hold n * nrhs values here, which allocate_rhs provides when matrix_rhs is set.
    put_dense("b", b.data(), n, s.nrhs);
    VELM_EXEC(reset_then("x", std::string("x = ") + matrix + " \\ b").c_str());
    return get_doubles("x", x.data(), int64_t{n} * s.nrhs) == 0;
}

} // namespace

std::vector<bool> solve_rhs(const rhs_settings &s, const char *matrix, int n,
                            std::vector<double> &b, std::vector<double> &x)
{
    if (s.matrix_rhs) return std::vector<bool>(1, solve_matrix(s, matrix, n, b, x));
    return solve_vectors(s, matrix, n, b, x);
}

void print_residual(double norm, int k)
{
    std::printf("||b-Ax|| = %le (%d)\n", norm, k);
}

// Expects one entry in solved for each k, as solve_rhs returns without -m; the single entry of the
// matrix mode covers only k = 0.
void print_server_residuals(int nrhs, const std::vector<bool> &solved, const char *norm_statement,
                            bool squared)
{
    for (int k = 0; k < nrhs; ++k) {
        const std::string difference = numbered("d = b%d - A * x%d", k);
        VELM_EXEC(difference.c_str());
        // The norm is taken in the request that makes d again, so a
        // difference that fails leaves the reset norm, not one of an
        // older d.
        VELM_EXEC(reset_then("norm", difference + "; " + norm_statement).c_str());
        double norm = 0.0;
        // A norm that did arrive is still dropped when x<k> was not fetched. The square root below
        // passes nan through, and with squared set a value of 9 prints as 3.
        if (get_double_scalar("norm", norm) != 0 || !solved[std::size_t(k)])
            norm = std::numeric_limits<double>::quiet_NaN();
        print_residual(squared ? std::sqrt(norm) : norm, k);
    }
}

double residual_norm(const crs_system &m, const double *b, const double *x)
{
    double sum = 0.0;
    // b is read up to the smaller dimension, but x needs cols entries since any stored column may
    // be used. A row with values 2 and 1, x = (1, 1) and b = 3 adds 0.
    for (int i = 0; i < m.rows() && i < m.cols(); ++i) {
        double r = b[i];
        for (int k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) r -= m.values[k] * x[m.col_idx[k]];
        sum += r * r;
    }
    return std::sqrt(sum);
}

} // namespace velm::programs
