// Dense factor and solve through the real server against LAPACK's dgetrf
// and dgetrs called in process on the same BLAS, on the same random
// system, in one run:
//   linpack(A, b, x, t)  gefasolve: dgefa_ + dgesl_, the time t it reports
//   ludirect(A, c)       LU without pivoting: the statement's round trip
//   dgetrf + dgetrs      in process, the copy of A not timed
// Mflops count LINPACK's 2n^3/3 + 2n^2. The unblocked column algorithm of
// dgefa_ is expected to trail the blocked dgetrf by a wide margin. Set
// OPENBLAS_NUM_THREADS for the thread count of both sides (the server
// inherits the environment). The three take turns for a number of rounds
// (VELM_BENCH_ROUNDS, default 3); medians count, spreads beside them.
//
//   linpack_bench [n ...]      default 1000 2000
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "module_timing.h"
#include "report.h"
#include "velm/lapack_dumb.h"
#include "velm_test_server.h"

namespace {

using Value = velmtest::Connection::Value;

using velmbench::now;

double mflops(int n, double seconds)
{
    const double N = n;
    return (2.0 * N * N * N / 3.0 + 2.0 * N * N) / (seconds * 1e6);
}

struct System {
    std::vector<double> a, b; // a column-major
};

// Uniform entries with a dominant diagonal, so that the elimination without
// pivoting is as stable as the other two.
System random_system(int n)
{
    std::mt19937_64 engine(20261231u + unsigned(n));
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    System s{std::vector<double>(size_t(n) * n), std::vector<double>(static_cast<size_t>(n))};
    for (double &v : s.a) v = uniform(engine);
    for (int i = 0; i < n; ++i) s.a[size_t(i) * (n + 1)] += n;
    for (double &v : s.b) v = uniform(engine);
    return s;
}

Value dense_value(const std::vector<double> &a, int n, int dense_id)
{
    Value v;
    v.kind = VELM_KIND_MATRIX;
    v.precision = VELM_PREC_DOUBLE;
    v.format_id = dense_id;
    v.dims = {n, n};
    v.bytes.assign(reinterpret_cast<const char *>(a.data()), a.size() * sizeof(double));
    return v;
}

bool ok(const std::string &reply, const char *what)
{
    if (reply == "200 OK\n") return true;
    std::fprintf(stderr, "%s: %s", what, reply.c_str());
    return false;
}

double lapack_seconds(const System &s, int n)
{
    std::vector<double> lu = s.a, x = s.b;
    std::vector<int32_t> ipiv(static_cast<size_t>(n));
    int32_t info = 0;
    const double t0 = now();
    call_dgetrf(n, n, lu.data(), n, ipiv.data(), &info);
    call_dgetrs('N', n, 1, lu.data(), n, ipiv.data(), x.data(), n, &info);
    return now() - t0;
}

// The three sides' samples in turns: linpack's own time t, ludirect's
// round trip (on a fresh c each time: it solves in place), LAPACK in process.
bool measure(velmtest::Connection &c, int dense_id, int n, int rounds,
             std::vector<velmbench::Samples> *samples)
{
    const System s = random_system(n);
    if (!ok(c.put("A", dense_value(s.a, n, dense_id)), "put A") ||
        !ok(c.put("b", velmtest::vector_double(s.b)), "put b"))
        return false;
    bool good = true;
    *samples = velmbench::alternate(
        rounds, {[&] {
                     Value t;
                     double seconds = NAN;
                     good = good && ok(c.exec("linpack(A, b, x, t)"), "linpack") &&
                            ok(c.get("t", &t), "get t") && t.bytes.size() == sizeof(double);
                     if (good) std::memcpy(&seconds, t.bytes.data(), sizeof(double));
                     return seconds;
                 },
                 [&] {
                     good = good && ok(c.put("c", velmtest::vector_double(s.b)), "put c");
                     c.request("V1\n");
                     const double t0 = now();
                     good = good && ok(c.exec("ludirect(A, c)"), "ludirect");
                     c.request("V1\n"); // answered once the statement has run
                     return now() - t0;
                 },
                 [&] { return lapack_seconds(s, n); }});
    return good;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int k = 1; k < argc; ++k)
        if (const int n = std::atoi(argv[k]); n > 0) sizes.push_back(n);
    if (sizes.empty()) sizes = {1000, 2000};
    const char *threads = std::getenv("OPENBLAS_NUM_THREADS");
    const char *rounds_text = std::getenv("VELM_BENCH_ROUNDS");
    const int rounds = rounds_text && std::atoi(rounds_text) > 0 ? std::atoi(rounds_text) : 3;

    velmtest::Server server;
    if (!server.started()) {
        std::fprintf(stderr, "the server did not start:\n%s", server.err().c_str());
        return 1;
    }
    velmtest::Connection c(server.port());
    const std::vector<std::string> formats = c.handshake();
    const int dense_id = int(
        std::find(formats.begin(), formats.end(), "VELM:dense (column major)") - formats.begin());

    std::printf("dense factor and solve, OPENBLAS_NUM_THREADS=%s, median of %d rounds\n",
                threads ? threads : "(unset)", rounds);
    std::printf("%6s  %29s  %29s  %29s  %12s\n", "n", "linpack (s, spread, Mflops)",
                "ludirect (s, spread, Mflops)", "dgetrf+dgetrs (s, spread, Mflops)",
                "linpack/LAPACK");
    for (int n : sizes) {
        std::vector<velmbench::Samples> t;
        if (!measure(c, dense_id, n, rounds, &t)) {
            std::fprintf(stderr, "n = %d failed:\n%s", n, server.err().c_str());
            return 1;
        }
        std::printf("%6d", n);
        for (const velmbench::Samples &side : t)
            std::printf("  %9.3f %6.1f%% %12.1f", side.median(), 100 * side.spread(),
                        mflops(n, side.median()));
        const double linpack = t[0].median(), lapack = t[2].median();
        std::printf("  %12.1f\n", linpack / lapack);
        // The unblocked column algorithm of dgefa_ is kept on purpose; the aim
        // bounds how far it may trail the blocked factorisation.
        velmbench::summary(velmbench::text("linpack n=%d vs dgetrf/dgetrs", n),
                           velmbench::time_text(linpack), velmbench::time_text(lapack),
                           linpack / lapack, "<=5.00");
    }
    return 0;
}
