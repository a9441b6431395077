// x = A \ b through densekit (and the get of x) on three servers started side by side: one in
// the default environment (the BLAS thread count follows the work), one with
// OPENBLAS_NUM_THREADS=1 and one with OPENBLAS_NUM_THREADS=4. The solves
// alternate between the servers; the medians of each order are compared, the
// default against the faster fixed setting. --spin N keeps N cores busy with
// spinning child processes for the whole run.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "loopback.h"
#include "report.h"
#include "velm/velm.h"
#include "velm_test_server.h"

namespace {

using velmbench::clock_type;
using velmbench::seconds_since;

[[noreturn]] void fail(const std::string &what)
{
    fprintf(stderr, "dense_threads_bench: %s\n", what.c_str());
    exit(1);
}

// One server and the connection to it. Members are destroyed in reverse order, so the connection
// goes before the server it talks to.
struct Side {
    const char *label = "";
    const char *openblas_threads = nullptr; // nullptr: unset
    std::unique_ptr<velmtest::Server> server;
    std::unique_ptr<velmtest::Connection> connection;
    int dense_id = -1;
};

// Brings one side to the state the timed solves count on: server running, handshake done, dense
// format known and densekit preferred. Any step that fails ends the program.
void start(Side &side)
{
    velmtest::ServerOptions o;
    if (side.openblas_threads) o.env = {{"OPENBLAS_NUM_THREADS", side.openblas_threads}};
    side.server = std::make_unique<velmtest::Server>(o);
    if (!side.server->started()) fail(std::string("no server for ") + side.label);
    side.connection = std::make_unique<velmtest::Connection>(side.server->port());
    const std::vector<std::string> formats = side.connection->handshake();
    const auto found = std::find(formats.begin(), formats.end(), VELM_DENSE_FORMAT_NAME);
    if (found == formats.end()) fail("no dense format");
    // A format's id on the wire is its position in the handshake's list; put_system sends it with
    // the matrix.
    side.dense_id = (int)(found - formats.begin());
    // timed_solve names no module in its program, so it depends on this preference having been set
    // on the connection.
    if (side.connection->exec("prefer densekit") != "200 OK\n") fail("densekit is not loaded");
}

// ||b - A x|| / ||b||.
double relative_residual(const std::vector<double> &a, const std::vector<double> &x,
                         const std::vector<double> &b)
{
    const size_t n = b.size();
    std::vector<double> r = b;
    // The matrix is stored by columns, so the inner loop runs along contiguous memory.
    for (size_t j = 0; j < n; ++j)
        for (size_t i = 0; i < n; ++i) r[i] -= a[j * n + i] * x[j];
    double rr = 0, bb = 0;
    for (size_t i = 0; i < n; ++i) {
        rr += r[i] * r[i];
        bb += b[i] * b[i];
    }
    return std::sqrt(rr / bb);
}

// Stores the system on the server as A and b. The order comes from b, so a must hold n * n values,
// column by column; they are sent as raw doubles.
void put_system(Side &side, const std::vector<double> &a, const std::vector<double> &b)
{
    const int32_t n = (int32_t)b.size();
    velmtest::Connection::Value matrix;
    matrix.kind = VELM_KIND_MATRIX;
    matrix.precision = VELM_PREC_DOUBLE;
    matrix.format_id = side.dense_id;
    matrix.dims = {n, n};
    matrix.bytes.assign(reinterpret_cast<const char *>(a.data()), a.size() * sizeof(double));
    if (side.connection->put("A", matrix) != "200 OK\n" ||
        side.connection->put("b", velmtest::vector_double(b)) != "200 OK\n")
        fail("put failed");
}

// The server answers an execute before it runs the program: the solve has
// ended when the get of x is answered.
double timed_solve(Side &side)
{
    // The fetched solution is dropped here; check_solution gets x again where the values matter.
    velmtest::Connection::Value x;
    const auto t0 = clock_type::now();
    if (side.connection->exec("x = A \\ b") != "200 OK\n" ||
        side.connection->get("x", &x) != "200 OK\n")
        fail("solve failed");
    return seconds_since(t0);
}

// Fetches the x that an earlier timed_solve left on the server and ends the program if it does not
// solve the system.
void check_solution(Side &side, const std::vector<double> &a, const std::vector<double> &b)
{
    velmtest::Connection::Value x;
    if (side.connection->get("x", &x) != "200 OK\n" || x.bytes.size() != b.size() * sizeof(double))
        fail("get failed");
    const double r = relative_residual(a, velmtest::as_doubles(x.bytes), b);
    // Written as a negated comparison so that a NaN residual fails too.
    if (!(r < 1e-8)) fail(std::string("residual ") + std::to_string(r) + " on " + side.label);
}

// Repeats that take about a second per side at the usual speeds.
int repeats_for(int32_t n)
{
    // An LU factorisation takes about 2/3 n^3 operations, here reckoned at 20e9 per second plus a
    // fixed 2e-4 s. The product is formed in double, so n * n cannot overflow an int.
    const double seconds = 2.0 / 3.0 * n * n * (double)n / 20e9 + 2e-4;
    // Order 500 gives about 0.00437 s and 229 repeats; 2000 gives 3, raised to 5; 100 gives 4285,
    // cut to 301. Setting the lowest bit keeps the count odd, so that the median is a sample that
    // was really measured.
    return std::clamp((int)(1.0 / seconds), 5, 301) | 1;
}

// Children that spin until they are killed (or this process ends).
std::vector<pid_t> start_spinners(int count)
{
    std::vector<pid_t> pids;
    for (int k = 0; k < count; ++k) {
        const pid_t pid = fork();
        if (pid < 0) fail("fork failed");
        if (pid == 0) {
            // The kernel then kills the child when its parent ends, which covers exits through
            // fail that never reach stop_spinners.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The volatile asm counts as a side effect; without one the compiler may assume that
            // the loop ends.
            for (;;) asm volatile("");
        }
        pids.push_back(pid);
    }
    return pids;
}

void stop_spinners(const std::vector<pid_t> &pids)
{
    // All children are signalled before the first wait, so they stop together; waitpid then
    // collects them and leaves no zombies.
    for (pid_t pid : pids) kill(pid, SIGKILL);
    for (pid_t pid : pids) waitpid(pid, nullptr, 0);
}

int usage()
{
    fprintf(stderr, "usage: dense_threads_bench [--orders n,n,...] [--repeats r] [--spin N]\n");
    return 2;
}

// Reads orders separated by commas: "100,500" gives two entries and a trailing comma is accepted,
// while an empty text, "100x" or an order outside 1 to 20000 returns false. On false, out may hold
// the entries read so far.
bool parse_list(const char *text, std::vector<int32_t> &out)
{
    out.clear();
    for (const char *p = text; *p;) {
        char *end;
        const long n = strtol(p, &end, 10);
        if (end == p || n < 1 || n > 20000) return false;
        out.push_back((int32_t)n);
        p = *end == ',' ? end + 1 : end;
        if (*end != ',' && *end != '\0') return false;
    }
    return !out.empty();
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int32_t> orders = {100, 500, 2000, 4000};
    int repeats = 0, spinners = 0;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        // Every option takes a value, so a last argument standing alone is an error.
        if (k + 1 >= argc) return usage();
        const char *value = argv[++k];
        if (arg == "--orders") {
            if (!parse_list(value, orders)) return usage();
        } else if (arg == "--repeats") {
            repeats = atoi(value);
            // atoi turns text that is no number into 0, which is refused here; 0 thus keeps its
            // meaning of "not given" and lets repeats_for choose.
            if (repeats < 1) return usage();
        } else if (arg == "--spin") {
            spinners = atoi(value);
            if (spinners < 0 || spinners > 64) return usage();
        } else {
            return usage();
        }
    }
    // The default side runs in this environment without the user's setting.
    unsetenv("OPENBLAS_NUM_THREADS");
    Side sides[3];
    sides[0].label = "default";
    sides[1].label = "OPENBLAS_NUM_THREADS=1";
    sides[1].openblas_threads = "1";
    sides[2].label = "OPENBLAS_NUM_THREADS=4";
    sides[2].openblas_threads = "4";
    for (Side &s : sides) start(s);
    const std::vector<pid_t> spinning = start_spinners(spinners);
    const std::string load =
        spinners ? ", " + std::to_string(spinners) + " spinning processes" : "";
    printf("x = A \\ b through densekit, medians of alternated solves%s\n", load.c_str());
    printf("%6s %12s %12s %12s %7s\n", "order", "default", "threads=1", "threads=4", "ratio");

    // The fixed seed gives the same systems in every run with the same orders.
    std::mt19937_64 generator(25);
    std::uniform_real_distribution<double> uniform(-1, 1);
    for (int32_t n : orders) {
        std::vector<double> a((size_t)n * (size_t)n), b((size_t)n);
        for (double &e : a) e = uniform(generator);
        for (double &e : b) e = uniform(generator);
        // The system is sent once per order, outside the timing, and each side must pass the check
        // before its solves are measured.
        for (Side &s : sides) {
            put_system(s, a, b);
            timed_solve(s); // warm-up: the BLAS threads start
            check_solution(s, a, b);
        }
        const int r = repeats ? repeats : repeats_for(n);
        const std::vector<velmbench::Samples> t = velmbench::alternate(
            r, {[&] { return timed_solve(sides[0]); }, [&] { return timed_solve(sides[1]); },
                [&] { return timed_solve(sides[2]); }});
        const double ours = t[0].median();
        const double one = t[1].median(), four = t[2].median();
        // The yardstick is chosen anew for each order, since one thread may win on small systems
        // and four on large ones. A ratio above 1 means the default is slower: 110 ms against 100
        // ms gives 1.10, the limit of the aim.
        const double best = std::min(one, four);
        const double ratio = ours / best;
        printf("%6d %9.3f ms %9.3f ms %9.3f ms %7.2f\n", n, ours * 1e3, one * 1e3, four * 1e3,
               ratio);
        velmbench::summary(
            velmbench::text("x = A \\ b n=%d default vs faster of OPENBLAS_NUM_THREADS=1,4%s", n,
                            load.c_str()),
            velmbench::text("%.3f ms", ours * 1e3), velmbench::text("%.3f ms", best * 1e3), ratio,
            "<=1.10");
    }
    stop_spinners(spinning);
    return 0;
}
