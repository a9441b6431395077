// Solves a non-symmetric Toeplitz system whose solution is all ones with a
// multi-precision Krylov method and reports the iteration count and the time.
#include "mp_krylov.h"
#include "mp_limits.h"
#include "mp_owned.h"
#include "mp_scalar.h"
#include "wtime.h"

#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using Solver = int (*)(const mp_crs *, const mp_vector *, mp_vector *, int, mpf_srcptr, int);

struct Method {
    std::string_view name;
    Solver solve;
    int work_vectors; // vectors of the dimension that the solver creates
};

constexpr Method kMethods[] = {
    {"BiCG", mp_bicg, 6},
    {"CG", mp_cg, 3},
    {"CGNR", mp_cgnr, 4},
};

// The matrix holds 3n-3 entries, counted in an int.
constexpr long long kMaxDimension = (static_cast<long long>(INT_MAX) + 3) / 3;

struct Settings {
    double gamma = 1.3;
    const char *method = "BiCG";
    const char *precision = nullptr; // the library's default when absent
    int maxiter = -1;                // the dimension when absent
    bool verbose = false;
    const char *dimension = nullptr;
};

template <typename Integer> bool parse_integer(const char *text, Integer &value)
{
    const char *end = text + std::strlen(text);
    auto [stop, error] = std::from_chars(text, end, value);
    return error == std::errc() && stop == end && stop != text;
}

bool parse_gamma(const char *text, double &gamma)
{
    char *end = nullptr;
    gamma = std::strtod(text, &end);
    // GNU MP cannot hold an infinity or a NaN.
    return end != text && *end == '\0' && std::isfinite(gamma);
}

bool parse_maxiter(const char *text, int &maxiter)
{
    // The solvers answer maxiter+1 when they run out, so INT_MAX is excluded.
    return parse_integer(text, maxiter) && maxiter >= 0 && maxiter < INT_MAX;
}

int usage(const char *program)
{
    std::printf("Usage: %s [-g gamma] [-m method] [-p precision] [-x maxiter] [-v] dimension\n"
                "Method: BiCG, CG, CGNR\n",
                program);
    return -1;
}

bool parse_command_line(int argc, char **argv, Settings &settings)
{
    opterr = 0;
    int option;
    while ((option = getopt(argc, argv, "g:m:p:x:v")) != -1) {
        switch (option) {
        case 'g':
            if (!parse_gamma(optarg, settings.gamma)) return false;
            break;
        case 'm': settings.method = optarg; break;
        case 'p': settings.precision = optarg; break;
        case 'x':
            if (!parse_maxiter(optarg, settings.maxiter)) return false;
            break;
        case 'v': settings.verbose = true; break;
        default: return false;
        }
    }
    if (optind >= argc) return false;
    settings.dimension = argv[optind];
    return true;
}

const Method *find_method(std::string_view name)
{
    for (const Method &method : kMethods)
        if (method.name == name) return &method;
    return nullptr;
}

// The dimension, or 0 after printing why it is refused.
int read_dimension(const char *text)
{
    const char *end = text + std::strlen(text);
    long long n = 0;
    auto [stop, error] = std::from_chars(text, end, n);
    const bool too_large = error == std::errc::result_out_of_range && *text != '-';
    if (!too_large && (error != std::errc() || stop != end || n < 3)) {
        std::printf("dimension must be >= 3\n");
        return 0;
    }
    if (too_large || n > kMaxDimension) {
        std::printf("dimension must be <= %lld\n", kMaxDimension);
        return 0;
    }
    return static_cast<int>(n);
}

// Sets the default precision from the -p text; false after printing why it
// is refused.
bool apply_precision(const char *text)
{
    if (text == nullptr) return true;
    long bits = 0;
    if (!parse_integer(text, bits) || bits < 1 || bits > kMpMaxPrecisionBits) {
        std::printf("precision must be from 1 to %ld bits\n", kMpMaxPrecisionBits);
        return false;
    }
    mpf_set_default_prec(static_cast<mp_bitcnt_t>(bits));
    return true;
}

// Whether the matrix, the two vectors and the solver's work vectors fit into
// the machine's memory at the precision in force. GNU MP aborts the process
// when an allocation fails, so this is settled before anything is built.
bool fits_in_memory(int n, const Method &method)
{
    const std::uint64_t bytes_per_number = mp_bytes_per_number(mpf_get_default_prec());
    const std::uint64_t numbers = (3 * static_cast<std::uint64_t>(n) - 3) +
                                  static_cast<std::uint64_t>(n) * (2 + method.work_vectors);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return true;
    const std::uint64_t memory =
        static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
    return numbers <= memory / bytes_per_number;
}

// Row j: gamma at column j-2, 2 at column j, 1 at column j+1, where present.
MpCrsPtr make_toeplitz(int n, mpf_srcptr gamma)
{
    MpCrsPtr A(mp_crs_new(n, n, 3 * n - 3));
    if (!A) return A;
    int k = 0;
    for (int j = 0; j < n; ++j) {
        A->ptr[j] = k;
        if (j >= 2) {
            mpf_set(A->value[k], gamma);
            A->index[k++] = j - 2;
        }
        mpf_set_si(A->value[k], 2);
        A->index[k++] = j;
        if (j <= n - 2) {
            mpf_set_si(A->value[k], 1);
            A->index[k++] = j + 1;
        }
    }
    A->ptr[n] = k;
    return A;
}

int solve(const Method &method, int n, const Settings &settings)
{
    const int maxiter = settings.maxiter >= 0 ? settings.maxiter : n;
    MpScalar gamma, eps, zero, one(1);
    mpf_set_d(gamma, settings.gamma);
    mpf_set_d(eps, 1e-12);
    MpCrsPtr A = make_toeplitz(n, gamma);
    MpVectorPtr b(mp_vector_new(n));
    MpVectorPtr x(mp_vector_new(n));
    if (!A || !b || !x) {
        std::fputs("hiprec_solve: out of memory\n", stderr);
        return -1;
    }

    mp_vector_set(x.get(), one);
    mp_crs_matvec(one, A.get(), x.get(), zero, b.get());
    mp_vector_set(x.get(), zero);

    const double start = wtime();
    const int iterations = method.solve(A.get(), b.get(), x.get(), maxiter, eps, settings.verbose);
    const double elapsed = wtime() - start;

    const int name_length = static_cast<int>(method.name.size());
    const char *name = method.name.data();
    std::printf("%.*s: #iters = %d\n", name_length, name, iterations);
    std::printf("%.*s: %.6lf sec\n", name_length, name, elapsed);
    if (iterations > maxiter)
        std::printf("%.*s: reached to the maximum iteration count\n", name_length, name);
    // A breakdown has been reported by the solver; it is not a completed run.
    return iterations < 0 ? -1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    Settings settings;
    if (!parse_command_line(argc, argv, settings)) return usage(argv[0]);
    const Method *method = find_method(settings.method);
    if (method == nullptr) {
        std::printf("unknown method: %s\n", settings.method);
        return -1;
    }
    const int n = read_dimension(settings.dimension);
    if (n == 0 || !apply_precision(settings.precision)) return -1;
    if (!fits_in_memory(n, *method)) {
        std::printf("dimension %d needs more memory than this machine has at %lu bits\n", n,
                    static_cast<unsigned long>(mpf_get_default_prec()));
        return -1;
    }
    std::printf("precision: at least %d bits\n", static_cast<int>(mpf_get_default_prec()));
    return solve(*method, n, settings);
}
