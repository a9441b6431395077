// densekit against LAPACK called directly, in one process: x = A \ b for a
// dense double matrix (the module's solve through the registry, as the
// interpreter calls it, against a copy of A factored by dgetrf and solved by
// dgetrs), svd against dgesvd on a copy, and the whole client round trip
// (put A and b, execute, get x) through the real server against the
// in-process solve.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/vector_cache.h"
#include "loopback.h"
#include "report.h"
#include "velm/lapack_dumb.h"
#include "velm/velm.h"
#include "velm_test_server.h"

namespace {

using velmbench::clock_type;
using velmbench::seconds_since;

// This clock adds up the CPU time of all threads of the process: a call that keeps four threads
// busy for one second counts as about four seconds.
double process_cpu_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec + 1e-9 * (double)t.tv_nsec;
}

// Wall time and the process's CPU time of one run. On a shared machine the
// CPU time (with OPENBLAS_NUM_THREADS=1) is the steadier comparison.
struct Span {
    // The huge starting values lose to any real measurement, so the first keep_best replaces them.
    double wall = 1e300, cpu = 1e300;
    void keep_best(const Span &other)
    {
        // The two minima are taken separately, so wall and cpu may come from different runs.
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

// Runs from construction on. stop only reads the clocks and resets nothing, so the place of the
// declaration decides what is measured.
class Stopwatch {
public:
    Span stop() const { return {seconds_since(wall_), process_cpu_seconds() - cpu_}; }

private:
    clock_type::time_point wall_ = clock_type::now();
    double cpu_ = process_cpu_seconds();
};

// The message goes to stderr, so it is seen even while a Quiet holds standard output.
[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "densekit_bench: %s\n", what);
    exit(1);
}

// The modules' traces go to /dev/null while a call runs.
class Quiet {
public:
    // The flush comes first because text still in stdio's buffer would otherwise be written to
    // /dev/null later on.
    Quiet()
    {
        fflush(stdout);
        saved_ = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        // Descriptor 1 now refers to the same open file, so the extra descriptor can go.
        close(null);
    }
    ~Quiet()
    {
        // Traces still in the buffer must leave while descriptor 1 points to /dev/null, or they
        // would turn up in the benchmark's own output.
        fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }

private:
    int saved_;
};

// A diagonally dominant random n x n matrix, column-major, and a right-hand side.
std::vector<double> random_matrix(int32_t n, uint32_t seed)
{
    // A given seed yields the same matrix each time, so runs can be compared.
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> uniform(-1, 1);
    std::vector<double> a((size_t)n * n);
    for (double &x : a) x = uniform(gen);
    // The other n - 1 entries of a row are at most 1 in size, so their sizes add up to at most n -
    // 1, while the diagonal becomes at least n - 1. For n = 2000 it lies between 1999 and 2001.
    for (int64_t k = 0; k < n; ++k) a[k + (int64_t)n * k] += n;
    return a;
}

// Makes a matrix object of the dense format and copies a into it, column by column. The values
// array exists only after the format's proc_new has run, so the copy has to follow it. The caller
// frees the object with velm_object_free.
velm_object *dense_object(const std::vector<double> &a, int32_t rows, int32_t cols)
{
    const int dense = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, dense, rows, cols);
    const format_proc_table *table = velm_find_format_proc_table(dense);
    if (!m || !table || table->proc_new(m) < 0) fail("no dense matrix");
    memcpy(static_cast<dense_storage *>(m->u.matrix.storage)->values, a.data(), a.size() * 8);
    return m;
}

// Returns a new vector object holding a copy of b, which the caller frees. Only the allocation
// runs under Quiet.
velm_object *column(const std::vector<double> &b)
{
    velm_object *v;
    {
        Quiet quiet;
        v = velm_object_new_column_vector(VELM_PREC_DOUBLE, (int32_t)b.size());
    }
    if (!v) fail("no vector");
    memcpy(v->u.vector.data, b.data(), b.size() * 8);
    return v;
}

// The largest entry of b - A x in absolute size. It is not divided by the size of b, and callers
// let their bound grow with n.
double residual(const std::vector<double> &a, const double *x, const std::vector<double> &b)
{
    const int64_t n = (int64_t)b.size();
    std::vector<double> r(b);
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) r[i] -= a[i + n * j] * x[j];
    double worst = 0;
    for (double v : r) worst = std::max(worst, std::fabs(v));
    return worst;
}

// The module's x = A \ b: the row the interpreter would find, called on A
// and a fresh copy of b (the row changes its vector in place).
Span module_solve(const module_impl &impl, velm_object *a, const std::vector<double> &b,
                  std::vector<double> *x)
{
    // The copy of b is made before the clock starts and so is not part of the time.
    velm_object *v = column(b);
    module_arg argv[3] = {{a, nullptr}, {v, nullptr}, {nullptr, nullptr}};
    const Stopwatch watch;
    int rc;
    {
        // This scope lies inside the measured span, so switching standard output away and back is
        // counted with the call.
        Quiet quiet;
        rc = impl.fn(2, argv);
    }
    const Span t = watch.stop();
    if (rc != 0) fail("the module's solve failed");
    const double *data = static_cast<const double *>(v->u.vector.data);
    // The solution now stands in v, so it is copied out before v is freed.
    x->assign(data, data + b.size());
    Quiet quiet;
    velm_object_free(v);
    return t;
}

// The yardstick: a copy of A, dgetrf, dgetrs. The copy and the pivots come
// from velm_malloc like the module's, so that both sides pay the same page
// faults (large blocks go on huge pages).
Span lapack_solve(const std::vector<double> &a, const std::vector<double> &b,
                  std::vector<double> *x)
{
    const int32_t n = (int32_t)b.size();
    *x = b;
    // x already holds b at this point, matching module_solve, where the right-hand side is also
    // copied before the clock starts. Allocating, copying A and freeing are all measured.
    const Stopwatch watch;
    auto *lu = static_cast<double *>(velm_malloc((int64_t)a.size() * 8, "LU copy"));
    auto *pivots = static_cast<int32_t *>(velm_malloc((int64_t)n * 4, "pivots"));
    if (!lu || !pivots) fail("out of memory");
    memcpy(lu, a.data(), a.size() * 8);
    int32_t info = 0;
    // dgetrf overwrites lu with both factors and records its row interchanges in pivots; dgetrs
    // needs the two together and replaces b in x by the solution.
    call_dgetrf(n, n, lu, n, pivots, &info);
    // A nonzero info means that there is no usable factorisation, so the solve is skipped and the
    // failure is reported after the arrays are freed.
    if (info == 0) call_dgetrs('N', n, 1, lu, n, pivots, x->data(), n, &info);
    free(lu);
    free(pivots);
    const Span t = watch.stop();
    if (info != 0) fail("dgetrf/dgetrs failed");
    return t;
}

Span module_svd(const module_impl &impl, velm_object *a)
{
    // Slot 0 is the input; the call puts its three results into the empty slots, and they belong
    // to this function afterwards.
    module_arg argv[4] = {{a, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}, {nullptr, nullptr}};
    // Quiet is set up before the stopwatch here, so the redirection is not measured.
    Quiet quiet;
    const Stopwatch watch;
    const int rc = impl.fn(4, argv);
    const Span t = watch.stop();
    if (rc != 0) fail("the module's svd failed");
    // The results are freed after the clock has stopped, still under Quiet.
    for (int k = 1; k < 4; ++k) velm_object_free(argv[k].object);
    return t;
}

// The yardstick: a copy of A, the workspace query, dgesvd into U and VT.
Span lapack_svd(const std::vector<double> &a, int32_t n)
{
    // The span takes in the copy of A, the arrays for the results and the workspace query as well
    // as the factorisation itself.
    const Stopwatch watch;
    std::vector<double> copy(a), s((size_t)n), u((size_t)n * n), vt((size_t)n * n);
    int32_t info = 0;
    const int32_t query = -1;
    double size = 0;
    // With a work length of -1 dgesvd computes nothing and only stores the best length in size, as
    // a double; the real call follows once work has that length.
    call_dgesvd('A', 'A', n, n, copy.data(), n, s.data(), u.data(), n, vt.data(), n, &size, query,
                &info);
    const int32_t lwork = (int32_t)size;
    std::vector<double> work((size_t)lwork);
    call_dgesvd('A', 'A', n, n, copy.data(), n, s.data(), u.data(), n, vt.data(), n, work.data(),
                lwork, &info);
    const Span t = watch.stop();
    if (info != 0) fail("dgesvd failed");
    return t;
}

// Seconds of one repeat, total being put plus exec_get. Unlike the two times in Span, the three
// are kept or replaced together, so they describe the same repeat.
struct RoundTrip {
    double put = 1e300, exec_get = 1e300, total = 1e300;
};

// put A and b, execute x = A \ b, get x: the best of repeats.
RoundTrip client_round_trip(velmtest::Connection &c, int dense_id, const std::vector<double> &a,
                            const std::vector<double> &b, int repeats, double *check)
{
    const int32_t n = (int32_t)b.size();
    velmtest::Connection::Value matrix;
    matrix.kind = VELM_KIND_MATRIX;
    matrix.precision = VELM_PREC_DOUBLE;
    matrix.format_id = dense_id;
    matrix.dims = {n, n};
    // The message bodies are built once, before the loop, so the cost of preparing them is not in
    // the put time.
    matrix.bytes.assign(reinterpret_cast<const char *>(a.data()), a.size() * 8);
    const velmtest::Connection::Value rhs = velmtest::vector_double(b);
    RoundTrip best;
    for (int r = 0; r < repeats; ++r) {
        velmtest::Connection::Value x;
        const auto t0 = clock_type::now();
        if (c.put("A", matrix) != "200 OK\n" || c.put("b", rhs) != "200 OK\n") fail("put failed");
        const double put = seconds_since(t0);
        const auto t1 = clock_type::now();
        // The server answers an execute before it runs the program, so execute and get are timed
        // as one: the solve has ended only when x arrives.
        if (c.exec("prefer densekit; x = A \\ b") != "200 OK\n" || c.get("x", &x) != "200 OK\n" ||
            x.bytes.size() != b.size() * 8)
            fail("execute or get failed");
        const double exec_get = seconds_since(t1);
        if (put + exec_get < best.total) best = {put, exec_get, put + exec_get};
        *check = residual(a, velmtest::as_doubles(x.bytes).data(), b);
    }
    return best;
}

int usage()
{
    fprintf(stderr, "usage: densekit_bench [--solve n,n,...] [--svd n] [--repeats r]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<int32_t> solve_sizes = {2000, 4000};
    int32_t svd_size = 1000;
    int repeats = 3;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        if (k + 1 >= argc) return usage();
        const char *value = argv[++k];
        if (arg == "--solve") {
            // The first --solve value replaces the default sizes instead of adding to them.
            solve_sizes.clear();
            for (const char *p = value; *p;) {
                char *end;
                const long n = strtol(p, &end, 10);
                if (end == p || n < 1 || n > 20000) return usage();
                solve_sizes.push_back((int32_t)n);
                p = *end == ',' ? end + 1 : end;
            }
        } else if (arg == "--svd") {
            svd_size = atoi(value);
            // Text that is no number becomes 0 in atoi and is refused by the lower bound.
            if (svd_size < 1 || svd_size > 10000) return usage();
        } else if (arg == "--repeats") {
            repeats = atoi(value);
            if (repeats < 1) return usage();
        } else {
            return usage();
        }
    }

    {
        Quiet quiet;
        vector_cache_init();
        init_module_stack();
        load_modules(VELM_FORMAT_MODULE_DIR);
        load_modules(VELM_MODULE_DIR);
        // The preference is set after both directories are loaded, and the lookups below depend on
        // it; a negative result ends the run.
        if (velm_prefer_module("densekit") < 0) fail("densekit is not loaded");
    }
    const int dense = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    module_impl *solve, *svd;
    {
        Quiet quiet;
        solve = velm_find_binary_op_impl(VELM_OP_SOLVE, VELM_PREC_DOUBLE, VELM_KIND_MATRIX, dense,
                                         VELM_KIND_COLUMN_VECTOR, 0);
        svd = velm_find_procedure_impl("svd");
    }
    // Another module may offer the same operations, so the rows' module names are checked before
    // any time is printed as densekit's.
    if (!solve || !svd || std::string(solve->module_name) != "densekit" ||
        std::string(svd->module_name) != "densekit")
        fail("densekit's rows are not found");

    velmtest::Server server;
    if (!server.started()) fail("the server did not start");
    velmtest::Connection c(server.port());
    const std::vector<std::string> formats = c.handshake();
    // The server gives its formats their own numbers, in handshake order, which need not match the
    // ids in this process; hence wire_dense for the round trip and dense for local calls.
    const int wire_dense =
        (int)(std::find(formats.begin(), formats.end(), VELM_DENSE_FORMAT_NAME) - formats.begin());

    printf("x = A \\ b, dense double, best of %d\n", repeats);
    printf("%6s %12s %12s %8s %9s %12s %10s %8s %9s\n", "n", "densekit s", "dgetrf+rs s", "ratio",
           "cpu ratio", "round trip s", "transfer s", "ratio", "transfer");
    for (int32_t n : solve_sizes) {
        const std::vector<double> a = random_matrix(n, 7);
        std::vector<double> b((size_t)n);
        for (int32_t k = 0; k < n; ++k) b[k] = std::cos(k);
        // One object serves all repeats, which relies on the module's solve leaving A unchanged.
        velm_object *object = dense_object(a, n, n);
        Span ours, theirs;
        std::vector<double> x, y;
        // Each repeat swaps which of the two runs first, so that neither
        // always finds the caches warm.
        for (int r = 0; r < repeats; ++r) {
            // Three repeats run as ours, theirs; theirs, ours; ours, theirs.
            if (r % 2) theirs.keep_best(lapack_solve(a, b, &y));
            ours.keep_best(module_solve(*solve, object, b, &x));
            if (r % 2 == 0) theirs.keep_best(lapack_solve(a, b, &y));
        }
        // Both solutions come from the last repeat. The bound grows with the order: for n = 2000
        // it is 2e-5.
        if (residual(a, x.data(), b) > 1e-8 * n || residual(a, y.data(), b) > 1e-8 * n)
            fail("a solve is wrong");
        {
            Quiet quiet;
            velm_object_free(object);
        }
        double check = 0;
        const RoundTrip trip = client_round_trip(c, wire_dense, a, b, repeats, &check);
        if (check > 1e-8 * n) fail("the server's solve is wrong");
        // An estimate, not a measurement: the best round trip less the best solve in this process.
        // A trip of 1.5 s and a solve of 1.2 s give 0.3 s, or 20%. It also contains whatever else
        // the server does for the requests, and turns negative if the server's solve is faster by
        // more than that.
        const double transfer = trip.total - ours.wall;
        printf("%6d %12.4f %12.4f %7.3fx %8.3fx %12.4f %10.4f %7.2fx %8.0f%%\n", n, ours.wall,
               theirs.wall, ours.wall / theirs.wall, ours.cpu / theirs.cpu, trip.total, transfer,
               trip.total / ours.wall, 100 * transfer / trip.total);
        velmbench::summary(velmbench::text("densekit x = A \\ b n=%d vs dgetrf/dgetrs", n),
                           velmbench::time_text(ours.wall), velmbench::time_text(theirs.wall),
                           ours.wall / theirs.wall, "<=1.05");
    }

    printf("\nsvd(A, U, S, V), dense double %d x %d, best of %d\n", svd_size, svd_size, repeats);
    {
        const std::vector<double> a = random_matrix(svd_size, 11);
        velm_object *object = dense_object(a, svd_size, svd_size);
        Span ours, theirs;
        for (int r = 0; r < repeats; ++r) {
            if (r % 2) theirs.keep_best(lapack_svd(a, svd_size));
            ours.keep_best(module_svd(*svd, object));
            if (r % 2 == 0) theirs.keep_best(lapack_svd(a, svd_size));
        }
        printf("%6s %12s %12s %8s %9s\n", "n", "densekit s", "dgesvd s", "ratio", "cpu ratio");
        printf("%6d %12.4f %12.4f %7.3fx %8.3fx\n", svd_size, ours.wall, theirs.wall,
               ours.wall / theirs.wall, ours.cpu / theirs.cpu);
        velmbench::summary(velmbench::text("densekit svd n=%d vs dgesvd", svd_size),
                           velmbench::time_text(ours.wall), velmbench::time_text(theirs.wall),
                           ours.wall / theirs.wall, "<=1.05");
        // Declared after the results are printed, since it lasts to the end of the block and would
        // swallow them.
        Quiet quiet;
        velm_object_free(object);
    }
    // The looked-up rows belong to the caller and were needed up to the last repeat.
    free(solve);
    free(svd);
    return 0;
}
