// Two client programs against yardsticks measured in the same run:
//  - crsclient on the 5-point Poisson matrix of an m x m grid (default
//    m = 1000, 10^6 unknowns), whose solve the module conjgrad answers with
//    the reference kit's ovi_cg, against ovi_cg called in process on the
//    same arrays with the same per-iteration trace, and the transfer alone
//    (connect, put A and b, get a vector back) as a share of crsclient's
//    time; the three take turns for a number of rounds, medians count.
//    Beside the wall times (the headline), the server's CPU time over the
//    crsclient run against the in-process CG's, every thread counted;
//  - remote_cg's requests per second (ten per iteration, each waiting for
//    its reply) against a 32-byte request and reply echo over loopback.
//
//   client_programs_bench [m, default 1000] [remote_cg order, default 1000] [rounds, default 3]
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "client_program.h"
#include "loopback.h"
#include "module_timing.h"
#include "ovi_kit.h"
#include "poisson.h"
#include "report.h"
#include "run_program.h"
#include "server_blocks.h"
#include "velm/client.h"
#include "velm_test_server.h"

namespace {

using velm::programs::put_column_vector;
using velm::programs::put_crs;
using velmbench::clock_type;
using velmbench::seconds_since;

// The tolerance conjgrad solves to.
constexpr double kTolerance = 1e-10;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "client_programs_bench: %s\n", what.c_str());
    std::exit(1);
}

// The lower triangle as a symmetric coordinate file; the reader restores
// the upper one.
void write_symmetric(const std::string &path, const velmbench::poisson_crs &P, int n)
{
    FILE *f = std::fopen(path.c_str(), "w");
    if (!f) fail("cannot write " + path);
    long lower = 0;
    for (int i = 0; i < n; ++i)
        for (int k = P.row_ptr[i]; k < P.row_ptr[i + 1]; ++k) lower += P.col_idx[k] <= i;
    std::fprintf(f, "%%%%MatrixMarket matrix coordinate real symmetric\n%d %d %ld\n", n, n, lower);
    for (int i = 0; i < n; ++i)
        for (int k = P.row_ptr[i]; k < P.row_ptr[i + 1]; ++k)
            if (P.col_idx[k] <= i)
                std::fprintf(f, "%d %d %.1f\n", i + 1, P.col_idx[k] + 1, P.values[k]);
    if (std::fclose(f) != 0) fail("cannot write " + path);
}

// The CPU time (user and system) a process has used so far, from /proc.
double process_cpu_seconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = stat.rfind(')'); // the command name may hold spaces
    if (end == std::string::npos) fail("cannot read the server's CPU time");
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14) ticks += std::stod(field); // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// This process's CPU time, every thread counted, as the server's is.
double own_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Span {
    double wall = 0, cpu = 0;
};

// ovi_cg from x = 0 on the row sums, as conjgrad calls it, its trace going
// to /dev/null, on arrays from the server's allocator like the server's own.
Span in_process_seconds(velmbench::poisson_crs &P, int n, int &iterations)
{
    std::vector<double> sums(size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = P.row_ptr[i]; k < P.row_ptr[i + 1]; ++k) sums[size_t(i)] += P.values[k];
    const auto b = velmbench::server_copy(sums);
    const auto x = velmbench::server_copy(std::vector<double>(size_t(n), 0.0));
    const auto work = velmbench::server_copy(std::vector<double>(4 * size_t(n), 0.0));
    const auto values = velmbench::server_copy(P.values);
    const auto ptr = velmbench::server_copy(P.row_ptr);
    const auto index = velmbench::server_copy(P.col_idx);
    ovi_matrix A{};
    A.format = OVI_CRS;
    A.n = n;
    A.nnz = int(P.values.size());
    A.values = values.get();
    A.ptr = ptr.get();
    A.index = index.get();
    const double rparam[1] = {kTolerance};
    int iparam[3] = {n, 0, 1};
    int status;
    Span t;
    {
        velmbench::quiet_stdout quiet;
        const auto t0 = clock_type::now();
        const double cpu0 = own_cpu_seconds();
        status = ovi_cg(b.get(), x.get(), work.get(), rparam, iparam, &A);
        t = {seconds_since(t0), own_cpu_seconds() - cpu0};
    }
    if (status != OVI_CONVERGED) fail("ovi_cg did not converge in process");
    iterations = iparam[0];
    return t;
}

// What crsclient moves, without the solve: connect, put A and b, get a
// vector of the order back.
double transfer_seconds(velmbench::poisson_crs &P, int n)
{
    std::vector<double> b(size_t(n), 1.0);
    const auto t0 = clock_type::now();
    if (VELM_INIT() != 0) fail("cannot connect");
    client_object back{};
    back.data = b.data();
    if (put_crs("A", n, n, int(P.values.size()), P.row_ptr.data(), P.col_idx.data(),
                P.values.data()) != 0 ||
        put_column_vector("b0", b.data(), n) != 0 || VELM_GET(&back, "b0") != 0)
        fail("transfer failed");
    VELM_FINALIZE();
    return seconds_since(t0);
}

// The number in the first line of out that matches pattern's group 1.
double number_in(const std::string &out, const std::string &pattern)
{
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(pattern))) fail("no \"" + pattern + "\" in:\n" + out);
    return std::stod(m[1]);
}

void crsclient_against_in_process(int m, int rounds)
{
    const int n = m * m;
    velmbench::poisson_crs P = velmbench::poisson_2d(m);
    const std::string path = "/tmp/velm_bench_poisson_" + std::to_string(getpid()) + ".mtx";
    write_symmetric(path, P, n);

    velmtest::Server server;
    if (!server.started()) fail("the server did not start");
    setenv("USERPROFILE", server.dir().c_str(), 1);
    setenv("VELM_DEBUG", "0", 1);
    double residual = 0;
    int iterations = 0;
    velmbench::Samples server_cpu, in_process_cpu;
    const std::vector<velmbench::Samples> t =
        velmbench::alternate(rounds, {[&] {
                                          const double cpu0 = process_cpu_seconds(server.pid());
                                          const ProgramResult r = run_program(CRSCLIENT, {path});
                                          server_cpu.add(process_cpu_seconds(server.pid()) - cpu0);
                                          if (r.exit_status != 0)
                                              fail("crsclient failed:\n" + r.out + r.err);
                                          residual = number_in(r.out, "\\|\\|b-Ax\\|\\| = ([^ ]+)");
                                          return number_in(r.out, "\n *([0-9.]+) sec\\.");
                                      },
                                      [&] {
                                          const Span s = in_process_seconds(P, n, iterations);
                                          in_process_cpu.add(s.cpu);
                                          return s.wall;
                                      },
                                      [&] { return transfer_seconds(P, n); }});
    std::remove(path.c_str());
    if (!(residual < 1e-6 * n)) fail("crsclient's residual is " + std::to_string(residual));

    const double client = t[0].median(), in_process = t[1].median(), transfer = t[2].median();
    std::printf("crsclient, 2-D Poisson %d x %d grid (%d unknowns, %zu entries), CG to %.0e, "
                "median of %d rounds:\n",
                m, m, n, P.values.size(), kTolerance, rounds);
    std::printf("  crsclient (connect, put, solve, get)          %s   ||b-Ax|| = %.3e\n",
                t[0].describe_time().c_str(), residual);
    std::printf("  ovi_cg in process (%d iterations)           %s\n", iterations,
                t[1].describe_time().c_str());
    std::printf("  transfer alone (connect, put A and b, get x)  %s\n",
                t[2].describe_time().c_str());
    std::printf("  share of the transfer in crsclient's time: %.1f%%\n", 100 * transfer / client);
    std::printf("  crsclient against in process: %+.1f%%\n",
                100 * (client - in_process) / in_process);
    std::printf("  CPU time: the server over crsclient's run %s, ovi_cg in process %s: %+.1f%%\n",
                server_cpu.describe_time().c_str(), in_process_cpu.describe_time().c_str(),
                100 * (server_cpu.median() / in_process_cpu.median() - 1));
    std::printf("  (beyond the transfer the server runs the same CG: over alternating rounds its\n"
                "  CPU time matches the in-process CG's within the spreads. The solve is bound by\n"
                "  memory bandwidth, which other processes on the machine share, so single runs\n"
                "  differ by several per cent either way. The in-process arrays come from the\n"
                "  server's allocator: on 4 KiB pages instead of its huge-page blocks the same\n"
                "  CG runs about 5%% slower.)\n");
    velmbench::summary(velmbench::text("crsclient Poisson n=%d vs CG in process", n),
                       velmbench::time_text(client), velmbench::time_text(in_process),
                       client / in_process, "<=1.05");
}

// Requests per second of one remote_cg run and the number of its iterations.
double remote_cg_rate(int order, long &iterations)
{
    const ProgramResult r = run_program(REMOTE_CG, {std::to_string(order)});
    if (r.exit_status != 0) fail("remote_cg failed:\n" + r.out + r.err);
    iterations = 0;
    for (size_t at = r.out.find("iter: "); at != std::string::npos;
         at = r.out.find("iter: ", at + 1))
        ++iterations;
    const double seconds = number_in(r.out, "CG: ([0-9.]+) sec\\.");
    // Six setting-up executes, ten requests per iteration but the last.
    return double(6 + 10 * iterations - 1) / seconds;
}

// The two take turns for a number of rounds and the medians count.
void remote_cg_against_echo(int order, int rounds)
{
    velmtest::Server server;
    if (!server.started()) fail("the server did not start");
    setenv("USERPROFILE", server.dir().c_str(), 1);
    setenv("VELM_DEBUG", "0", 1);
    long iterations = 0;
    remote_cg_rate(order, iterations); // the echo sends as many requests
    const long requests = 6 + 10 * iterations - 1;
    const std::vector<velmbench::Samples> r =
        velmbench::alternate(rounds, {[&] { return remote_cg_rate(order, iterations); },
                                      [&] { return velmbench::echo_rate(requests); }});
    const double rate = r[0].median(), echo = r[1].median();
    std::printf("remote_cg %d: %ld iterations, %ld requests (median of %d rounds)\n", order,
                iterations, requests, rounds);
    std::printf("  remote_cg      %10.0f requests/s (spread %.1f%%)\n", rate, 100 * r[0].spread());
    std::printf("  32-byte echo   %10.0f requests/s (spread %.1f%%)\n", echo, 100 * r[1].spread());
    std::printf("  remote_cg / echo: %.0f%%\n", 100 * rate / echo);
    velmbench::summary(velmbench::text("remote_cg %d requests/s vs 32-byte echo", order),
                       velmbench::text("%.0f req/s", rate), velmbench::text("%.0f req/s", echo),
                       rate / echo, ">=0.50");
}

} // namespace

int main(int argc, char **argv)
{
    velmbench::use_server_wait_policy(argv);
    const int m = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int order = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    if (m < 2 || m > 4000 || order < 2 || order > 1000000 || rounds < 1 || rounds > 100) {
        std::fprintf(stderr, "usage: client_programs_bench [m (2-4000)] [remote_cg order "
                             "(2-1000000)] [rounds (1-100)]\n");
        return 2;
    }
    remote_cg_against_echo(order, rounds);
    crsclient_against_in_process(m, rounds);
    return 0;
}
