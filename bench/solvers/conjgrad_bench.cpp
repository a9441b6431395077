// conjgrad's solve through the real server against the kit's ovi_cg called
// in process, on the 5-point Poisson matrix of an m x m grid (compressed
// rows) and the same right-hand side, in one run. Both run the same
// iterations with the module's tolerance (1e-10) and per-iteration trace;
// the server's time is that of the statement x = S \ b alone (the matrix
// and vector are put beforehand).
//
//   conjgrad_bench [m [repeats]]     default 1000 (10^6 unknowns), 2
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "crs_wire.h"
#include "module_timing.h"
#include "ovi_kit.h"
#include "poisson.h"
#include "report.h"
#include "server_blocks.h"
#include "velm_test_server.h"

namespace {

using velmbench::now;
using velmbench::quiet_stdout;

int argument(int argc, char **argv, int position, int fallback)
{
    if (argc <= position) return fallback;
    const int value = std::atoi(argv[position]);
    return value > 0 ? value : fallback;
}

// A smooth load with a slope, away from the trivial solution.
std::vector<double> right_hand_side(int n)
{
    std::vector<double> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[size_t(i)] = 1.0 + 1e-6 * i;
    return b;
}

struct Timing {
    double seconds = std::numeric_limits<double>::infinity();
    int iterations = 0;
};

// ovi_cg exactly as the module calls it, its trace going to /dev/null, on
// arrays from the server's allocator like the server's own.
Timing in_process(const velmbench::poisson_crs &P, int n, const std::vector<double> &b_values)
{
    const auto values = velmbench::server_copy(P.values);
    const auto ptr = velmbench::server_copy(P.row_ptr);
    const auto index = velmbench::server_copy(P.col_idx);
    const auto b = velmbench::server_copy(b_values);
    const auto x = velmbench::server_copy(std::vector<double>(size_t(n), 0.0));
    const auto work = velmbench::server_copy(std::vector<double>(4 * size_t(n), 0.0));
    ovi_matrix record{};
    record.format = OVI_CRS;
    record.n = n;
    record.nnz = int(P.values.size());
    record.values = values.get();
    record.ptr = ptr.get();
    record.index = index.get();
    const double rparam[1] = {1e-10};
    int iparam[3] = {n, 0, 1};

    double seconds = 0;
    int status = 0;
    {
        quiet_stdout quiet;
        const double t0 = now();
        status = ovi_cg(b.get(), x.get(), work.get(), rparam, iparam, &record);
        seconds = now() - t0;
    }
    return {seconds, status == OVI_CONVERGED ? iparam[0] : -1};
}

// The number of the last trace line "iter: %5d  residual = %e" in out.
int last_iteration(const std::string &out)
{
    const size_t at = out.rfind("iter: ");
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + 6);
}

Timing through_server(velmtest::Server &server, velmtest::Connection &c)
{
    const size_t before = server.out().size();
    const double t0 = now();
    c.exec("x = S \\ b");
    c.request("V1\n"); // answered once the statement has run
    const double seconds = now() - t0;
    return {seconds, last_iteration(server.out().substr(before))};
}

} // namespace

int main(int argc, char **argv)
{
    velmbench::use_server_wait_policy(argv);
    const int m = argument(argc, argv, 1, 1000);
    const int repeats = argument(argc, argv, 2, 2);
    const int n = m * m;
    const velmbench::poisson_crs P = velmbench::poisson_2d(m);
    const std::vector<double> b = right_hand_side(n);
    std::printf("2-D Poisson %d x %d grid: n = %d, nnz = %zu, tolerance 1e-10, best of %d\n", m, m,
                n, P.values.size(), repeats);

    velmtest::Server server;
    if (!server.started()) {
        std::fprintf(stderr, "the server did not start:\n%s", server.err().c_str());
        return 1;
    }
    velmtest::Connection c(server.port());
    const int crs_id = crstest::crs_format_id(c.handshake());
    crstest::Crs S;
    S.rows = S.cols = n;
    S.row_ptr = P.row_ptr;
    S.col_idx = P.col_idx;
    S.values.assign(reinterpret_cast<const char *>(P.values.data()),
                    P.values.size() * sizeof(double));
    if (crstest::put_crs(c, "S", S, crs_id) != "200 OK\n" ||
        c.put("b", velmtest::vector_double(b)) != "200 OK\n" ||
        c.exec("prefer conjgrad") != "200 OK\n") {
        std::fprintf(stderr, "setting up the server failed:\n%s", server.err().c_str());
        return 1;
    }
    c.request("V1\n");

    // Alternate the order so that neither side always finds the caches warm.
    Timing ours, yardstick;
    for (int r = 0; r < repeats; ++r) {
        const Timing first = r % 2 ? in_process(P, n, b) : through_server(server, c);
        const Timing second = r % 2 ? through_server(server, c) : in_process(P, n, b);
        const Timing &o = r % 2 ? second : first, &y = r % 2 ? first : second;
        if (o.seconds < ours.seconds) ours = o;
        if (y.seconds < yardstick.seconds) yardstick = y;
    }
    std::printf("conjgrad through the server  %6d iterations  %9.3f s  %8.3f ms/iteration\n",
                ours.iterations, ours.seconds, 1e3 * ours.seconds / std::max(ours.iterations, 1));
    std::printf("ovi_cg in process            %6d iterations  %9.3f s  %8.3f ms/iteration\n",
                yardstick.iterations, yardstick.seconds,
                1e3 * yardstick.seconds / std::max(yardstick.iterations, 1));
    std::printf("ratio server / in process    %.3f\n", ours.seconds / yardstick.seconds);
    velmbench::summary(velmbench::text("conjgrad x = S \\ b Poisson n=%d vs ovi_cg in process", n),
                       velmbench::time_text(ours.seconds), velmbench::time_text(yardstick.seconds),
                       ours.seconds / yardstick.seconds, "<=1.05");
    return ours.iterations == yardstick.iterations ? 0 : 1;
}
