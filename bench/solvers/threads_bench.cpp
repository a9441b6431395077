// The memory-bound solves and products on eight compute threads against one:
// two servers, started with VELM_THREADS=8 and VELM_THREADS=1 in one run,
// hold the 5-point Poisson matrix of an m x m grid (compressed rows) and the
// same right-hand side. Times CG + Jacobi through linsolve, conjgrad's "\"
// and the compressed-row matrix times vector, the sides alternating, best
// round of each; checks that both sides take the same iterations and give
// the same solution bits. The product's read rate is set against a
// streaming sum over a large array on eight threads of this process.
//
//   threads_bench [m [rounds]]     default 1000 (10^6 unknowns), 3
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "crs_wire.h"
#include "module_timing.h"
#include "poisson.h"
#include "velm_test_server.h"

namespace {

using velmbench::now;

int argument(int argc, char **argv, int position, int fallback)
{
    if (argc <= position) return fallback;
    const int value = std::atoi(argv[position]);
    return value > 0 ? value : fallback;
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "threads_bench: %s\n", what.c_str());
    std::exit(1);
}

struct Solve {
    double seconds = 1e300;
    int iterations = -1;
    std::string x; // the solution's bytes
};

// A server with the given compute threads, holding S and b.
class Side {
public:
    Side(const char *threads, const velmbench::poisson_crs &P, const std::vector<double> &b)
        : threads_(threads)
    {
        velmtest::ServerOptions options;
        options.env = {{"VELM_THREADS", threads}};
        server_ = std::make_unique<velmtest::Server>(options);
        if (!server_->started()) fail("a server did not start:\n" + server_->err());
        conn_ = std::make_unique<velmtest::Connection>(server_->port());
        const int crs_id = crstest::crs_format_id(conn_->handshake());
        crstest::Crs S;
        S.rows = S.cols = int32_t(b.size());
        S.row_ptr = P.row_ptr;
        S.col_idx = P.col_idx;
        S.values.assign(reinterpret_cast<const char *>(P.values.data()),
                        P.values.size() * sizeof(double));
        if (crstest::put_crs(*conn_, "S", S, crs_id) != "200 OK\n" ||
            conn_->put("b", velmtest::vector_double(b)) != "200 OK\n")
            fail("the puts failed:\n" + server_->err());
        exec("lis_options[LIS_OPTIONS_SOLVER] = LIS_SOLVER_CG; "
             "lis_options[LIS_OPTIONS_PRECON] = LIS_PRECON_TYPE_JACOBI; "
             "lis_options[LIS_OPTIONS_MAXITER] = 1000000; lis_params[LIS_PARAMS_RESID] = 1.0e-6");
    }

    const char *threads() const { return threads_; }

    // Runs text; its wall time, and what the server printed meanwhile in out.
    double exec(const std::string &text, std::string *out = nullptr)
    {
        const size_t before = server_->out().size();
        const double t0 = now();
        if (conn_->exec(text) != "200 OK\n") fail("refused: " + text + "\n" + server_->err());
        conn_->request("V1\n"); // answered once the statement has run
        const double seconds = now() - t0;
        if (out) *out = server_->out().substr(before);
        return seconds;
    }

    Solve solve(const char *module)
    {
        exec(std::string("prefer ") + module);
        Solve s;
        std::string out;
        s.seconds = exec("x = S \\ b", &out);
        // linsolve's "#iters = %ld", else the last of conjgrad's "iter: %5d".
        const size_t lin = out.find("linsolve: #iters = ");
        const size_t cg = out.rfind("iter: ");
        if (lin != std::string::npos)
            s.iterations = std::atoi(out.c_str() + lin + 19);
        else if (cg != std::string::npos)
            s.iterations = std::atoi(out.c_str() + cg + 6);
        velmtest::Connection::Value v;
        if (conn_->get("x", &v) != "200 OK\n") fail("no solution x");
        s.x = v.bytes;
        return s;
    }

    // The median time of `times` statements y = S * b, rowsparse's product.
    double product(int times)
    {
        exec("prefer rowsparse");
        std::vector<double> t;
        for (int k = 0; k < times; ++k) t.push_back(exec("y = S * b"));
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

private:
    const char *threads_;
    std::unique_ptr<velmtest::Server> server_;
    std::unique_ptr<velmtest::Connection> conn_;
};

// Bytes per second of a sum over n doubles on `threads` threads of this
// process, best of `repeats`.
double streaming_rate(size_t n, int threads, int repeats)
{
    std::vector<double> a(n, 1.0);
    std::vector<double> partial(static_cast<size_t>(threads));
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        std::vector<std::thread> team;
        const double t0 = now();
        for (int t = 0; t < threads; ++t)
            team.emplace_back([&, t] {
                const size_t begin = n * t / threads, end = n * (t + 1) / threads;
                // Eight independent sums, so that the reads and not the
                // additions' latency set the pace.
                double s[8] = {};
                size_t i = begin;
                for (; i + 8 <= end; i += 8)
                    for (int k = 0; k < 8; ++k) s[k] += a[i + size_t(k)];
                for (; i < end; ++i) s[0] += a[i];
                partial[size_t(t)] = s[0] + s[1] + s[2] + s[3] + s[4] + s[5] + s[6] + s[7];
            });
        for (std::thread &t : team) t.join();
        best = std::min(best, now() - t0);
    }
    double total = 0;
    for (double s : partial) total += s;
    if (total != double(n)) fail("the streaming sum is wrong");
    return double(n) * sizeof(double) / best;
}

void keep_better(Solve &best, Solve s)
{
    if (s.seconds < best.seconds) best = std::move(s);
}

void summary(const char *measure, const char *unit, double ours, double yardstick, double ratio,
             const char *aim)
{
    std::printf("@summary\t%s\t%.3f %s\t%.3f %s\t%.3f\t%s\n", measure, ours, unit, yardstick, unit,
                ratio, aim);
}

} // namespace

int main(int argc, char **argv)
{
    const int m = argument(argc, argv, 1, 1000);
    const int rounds = argument(argc, argv, 2, 3);
    const int n = m * m;
    const velmbench::poisson_crs P = velmbench::poisson_2d(m);
    std::vector<double> b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) b[size_t(i)] = 1.0 + 1e-6 * i;
    const double nnz = double(P.values.size());
    std::printf("2-D Poisson %d x %d grid: n = %d, nnz = %.0f; best of %d rounds\n", m, m, n, nnz,
                rounds);

    Side eight("8", P, b), one("1", P, b);
    Side *sides[2] = {&eight, &one};
    Solve lin[2], cg[2];
    double product[2] = {1e300, 1e300};
    for (int r = 0; r < rounds; ++r)
        for (int k = 0; k < 2; ++k) {
            const int s = (k + r) % 2; // alternate which side goes first
            keep_better(lin[s], sides[s]->solve("linsolve"));
            keep_better(cg[s], sides[s]->solve("conjgrad"));
            product[s] = std::min(product[s], sides[s]->product(15));
        }

    // Values, column indices, row starts, x and y each once.
    const double product_bytes = nnz * 12 + double(n + 1) * 4 + double(n) * 16;
    const double stream = streaming_rate(size_t(1) << 25, 8, 7);
    const double rate = product_bytes / product[0];

    std::printf("%-36s %12s %12s %8s\n", "", "8 threads", "1 thread", "ratio");
    std::printf("%-36s %10.3f s %10.3f s %8.3f   (%d, %d iterations)\n", "CG + Jacobi, linsolve",
                lin[0].seconds, lin[1].seconds, lin[0].seconds / lin[1].seconds, lin[0].iterations,
                lin[1].iterations);
    std::printf("%-36s %10.3f s %10.3f s %8.3f   (%d, %d iterations)\n", "conjgrad x = S \\ b",
                cg[0].seconds, cg[1].seconds, cg[0].seconds / cg[1].seconds, cg[0].iterations,
                cg[1].iterations);
    std::printf("%-36s %9.3f ms %9.3f ms %8.3f\n", "y = S * b (median of 15)", 1e3 * product[0],
                1e3 * product[1], product[0] / product[1]);
    std::printf("product read rate on 8 threads %.1f GB/s; streaming sum on 8 threads %.1f GB/s "
                "(%.2f)\n",
                rate * 1e-9, stream * 1e-9, rate / stream);

    char label[160];
    std::snprintf(label, sizeof label, "CG + Jacobi via linsolve n=%d, VELM_THREADS 8 vs 1", n);
    summary(label, "s", lin[0].seconds, lin[1].seconds, lin[0].seconds / lin[1].seconds, "<=0.4");
    std::snprintf(label, sizeof label, "conjgrad x = S \\ b n=%d, VELM_THREADS 8 vs 1", n);
    summary(label, "s", cg[0].seconds, cg[1].seconds, cg[0].seconds / cg[1].seconds, "<=0.4");
    std::snprintf(label, sizeof label, "CRS y = S * b n=%d, VELM_THREADS 8 vs 1", n);
    summary(label, "ms", 1e3 * product[0], 1e3 * product[1], product[0] / product[1], "<=0.3");
    std::snprintf(label, sizeof label, "CRS y = S * b n=%d read rate vs 8-thread streaming sum", n);
    summary(label, "GB/s", rate * 1e-9, stream * 1e-9, rate / stream, ">=0.6");

    bool same = true;
    for (const Solve *s : {lin, cg})
        if (s[0].iterations != s[1].iterations || s[0].iterations < 1 || s[0].x != s[1].x)
            same = false;
    std::printf("same iterations and solution bits at 8 and 1 threads: %s\n", same ? "yes" : "NO");
    return same ? 0 : 1;
}
