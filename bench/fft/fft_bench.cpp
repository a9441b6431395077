// Double-complex forward transforms, korva planned by measurement against
// FFTW 3 planned with FFTW_MEASURE and with FFTW_ESTIMATE, on the same
// buffers in one run, single thread. Prints the time per transform (the
// median of batches that take turns), GFLOPS (5 N log2 N / t) and korva's
// time over FFTW's. The aim is korva at most FFTW_MEASURE's time at every
// size; the ESTIMATE plan is shown for comparison.
//
//   fft_bench [--max-1d K] [--max-2d K]   largest sizes 2^K (default 20, 11)
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "korva.h"
#include "module_timing.h"
#include "report.h"

namespace {

using velmbench::now;

// Median time per call of each run over batches of about 5 ms, the runs
// taking turns so that a busy machine slows them alike.
std::vector<double> times_per_call(const std::vector<std::function<void()>> &runs)
{
    std::vector<std::function<double()>> batches;
    for (const auto &run : runs) {
        run();
        double start = now();
        run();
        const double once = std::max(now() - start, 1e-9);
        const long calls = std::max(1L, static_cast<long>(0.005 / once));
        batches.push_back([&run, calls] {
            const double t0 = now();
            for (long c = 0; c < calls; ++c) run();
            return (now() - t0) / static_cast<double>(calls);
        });
    }
    std::vector<double> medians;
    for (const velmbench::Samples &s : velmbench::alternate(25, batches))
        medians.push_back(s.median());
    return medians;
}

double gflops(double points, double seconds)
{
    return 5.0 * points * std::log2(points) / seconds * 1e-9;
}

// Buffers from fftw_malloc, used by both libraries.
struct Buffers {
    fftw_complex *in, *out, *reference;
    long size;
    explicit Buffers(long n) : size(n)
    {
        in = fftw_alloc_complex(n);
        out = fftw_alloc_complex(n);
        reference = fftw_alloc_complex(n);
    }
    ~Buffers()
    {
        fftw_free(in);
        fftw_free(out);
        fftw_free(reference);
    }
    void fill()
    {
        std::mt19937_64 gen(static_cast<uint64_t>(size));
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        for (long i = 0; i < size; ++i) {
            in[i][0] = u(gen);
            in[i][1] = u(gen);
        }
    }
    // max |out - reference| / max |reference|
    double difference() const
    {
        double err = 0, ref = 0;
        for (long i = 0; i < size; ++i) {
            err =
                std::max(err, std::hypot(out[i][0] - reference[i][0], out[i][1] - reference[i][1]));
            ref = std::max(ref, std::hypot(reference[i][0], reference[i][1]));
        }
        return ref > 0 ? err / ref : err;
    }
};

void header(const char *title)
{
    std::printf("\n%s\n", title);
    std::printf("%-11s | %10s %7s | %10s %7s %6s | %10s %7s %6s | %8s\n", "size", "korva us",
                "GFLOPS", "MEASURE us", "GFLOPS", "ratio", "ESTIMATE", "GFLOPS", "ratio",
                "max diff");
}

void row(const char *size, double points, double korva, double measure, double estimate,
         double diff, double &worst_measure, double &worst_estimate)
{
    std::printf("%-11s | %10.3f %7.2f | %10.3f %7.2f %6.2f | %10.3f %7.2f %6.2f | %8.1e\n", size,
                korva * 1e6, gflops(points, korva), measure * 1e6, gflops(points, measure),
                korva / measure, estimate * 1e6, gflops(points, estimate), korva / estimate, diff);
    velmbench::summary(
        velmbench::text("fft %s-D %s vs FFTW_MEASURE", std::strchr(size, 'x') ? "2" : "1", size),
        velmbench::time_text(korva), velmbench::time_text(measure), korva / measure, "<=1.00");
    worst_measure = std::max(worst_measure, korva / measure);
    worst_estimate = std::max(worst_estimate, korva / estimate);
}

// Times korva's plan and FFTW's two plans for one size; `make` builds an
// FFTW plan with the given flags on the buffers.
void compare(const char *size, long points, Buffers &b, korva_plan *plan,
             const std::function<fftw_plan(unsigned)> &make, double &worst_measure,
             double &worst_estimate)
{
    // FFTW answers a plan from its wisdom whenever it holds one made with as
    // much rigour: the ESTIMATE plan made after the MEASURE one would be the
    // measured plan again. ESTIMATE is planned first, on no wisdom at all.
    fftw_forget_wisdom();
    fftw_plan estimated = make(FFTW_ESTIMATE);
    fftw_plan measured = make(FFTW_MEASURE);
    b.fill();
    fftw_execute(measured);
    std::memcpy(b.reference, b.out, sizeof(fftw_complex) * b.size);
    auto *in = reinterpret_cast<korva_complex *>(b.in);
    auto *out = reinterpret_cast<korva_complex *>(b.out);
    korva_execute_dft(plan, in, out);
    double diff = b.difference();
    const std::vector<double> t =
        times_per_call({[&] { korva_execute_dft(plan, in, out); }, [&] { fftw_execute(measured); },
                        [&] { fftw_execute(estimated); }});
    row(size, static_cast<double>(points), t[0], t[1], t[2], diff, worst_measure, worst_estimate);
    fftw_destroy_plan(measured);
    fftw_destroy_plan(estimated);
}

int parse_max(int argc, char **argv, const char *option, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], option) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

} // namespace

int main(int argc, char **argv)
{
    const int max_1d = parse_max(argc, argv, "--max-1d", 20);
    const int max_2d = parse_max(argc, argv, "--max-2d", 11);
    double worst_measure = 0, worst_estimate = 0;
    char size[32];

    header("1-D double-complex forward transforms, out of place, input preserved, one thread");
    for (int k = 10; k <= max_1d; ++k) {
        const long n = 1L << k;
        Buffers b(n);
        b.fill();
        korva_plan *plan =
            korva_plan_dft_1d(static_cast<int32_t>(n), reinterpret_cast<korva_complex *>(b.in),
                              reinterpret_cast<korva_complex *>(b.out), -1, KORVA_PRESERVE_INPUT);
        std::snprintf(size, sizeof size, "2^%d", k);
        compare(
            size, n, b, plan,
            [&](unsigned flags) {
                return fftw_plan_dft_1d(static_cast<int>(n), b.in, b.out, FFTW_FORWARD, flags);
            },
            worst_measure, worst_estimate);
        korva_destroy_plan(plan);
    }

    header("2-D double-complex forward transforms, square, out of place, input preserved");
    for (int k = 5; k <= max_2d; ++k) {
        const long side = 1L << k;
        Buffers b(side * side);
        b.fill();
        const auto s = static_cast<int32_t>(side);
        korva_plan *plan =
            korva_plan_dft_2d(s, s, s, reinterpret_cast<korva_complex *>(b.in),
                              reinterpret_cast<korva_complex *>(b.out), -1, KORVA_PRESERVE_INPUT);
        std::snprintf(size, sizeof size, "2^%d x 2^%d", k, k);
        // Square: FFTW's row-major view is the transpose, the same transform.
        compare(
            size, side * side, b, plan,
            [&](unsigned flags) {
                return fftw_plan_dft_2d(s, s, b.in, b.out, FFTW_FORWARD, flags);
            },
            worst_measure, worst_estimate);
        korva_destroy_plan(plan);
    }

    std::printf("\nworst ratio: %.2f against FFTW_MEASURE (aim 1.00 at every size), %.2f "
                "against FFTW_ESTIMATE\n",
                worst_measure, worst_estimate);
    return 0;
}
