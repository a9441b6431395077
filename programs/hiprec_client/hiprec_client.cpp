// hiprec_client: solves a Matrix Market system on the server with the
// multi-precision module widesolve at a chosen precision and iteration
// limit, and prints the time and, on request, the residual history.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "client_program.h"
#include "velm/client.h"
#include "wtime.h"

namespace {

using namespace velm::programs;

struct settings {
    bool cosine = false;
    bool history = false;
    int maxiter = 1000;
    int prec = 64;
    const char *path = nullptr;
};

int usage(const char *program)
{
    std::printf("Usage: %s [-C] [-H] [-I maxiter] [-P prec] filename.mtx\n", program);
    return -1;
}

enum class parsed { ok, usage, zero_maxiter, zero_prec };

parsed parse_command_line(int argc, char **argv, settings &s)
{
    opterr = 0;
    int c;
    while ((c = getopt(argc, argv, "CHI:P:")) != -1) {
        switch (c) {
        case 'C': s.cosine = true; break;
        case 'H': s.history = true; break;
        case 'I':
            if (!parse_int(optarg, s.maxiter)) return parsed::usage;
            if (s.maxiter == 0) return parsed::zero_maxiter;
            break;
        case 'P':
            if (!parse_int(optarg, s.prec)) return parsed::usage;
            if (s.prec == 0) return parsed::zero_prec;
            break;
        default: return parsed::usage;
        }
    }
    if (optind >= argc) return parsed::usage;
    s.path = argv[optind];
    return parsed::ok;
}

void send_settings(const settings &s)
{
    char text[64];
    VELM_EXEC("prefer widesolve");
    std::snprintf(text, sizeof text, "mp_options[MP_OPTIONS_PREC] = %d", s.prec);
    VELM_EXEC(text);
    std::snprintf(text, sizeof text, "mp_options[MP_OPTIONS_MAXITER] = %d", s.maxiter);
    VELM_EXEC(text);
}

// The history lines; false when the history cannot be had.
bool print_history()
{
    VELM_EXEC(reset_then("h", "h = get_residual_history()").c_str());
    client_object h{};
    if (VELM_GET(&h, "h") != 0) return false;
    const bool usable = (h.kind == VELM_KIND_COLUMN_VECTOR || h.kind == VELM_KIND_ROW_VECTOR) &&
                        h.precision == VELM_PREC_DOUBLE;
    if (usable) {
        const double *values = static_cast<const double *>(h.data);
        for (int k = 0; k < h.vector_length; ++k) std::printf("%d\t%.6e\n", k + 1, values[k]);
    }
    std::free(h.data);
    return usable;
}

} // namespace

int main(int argc, char **argv)
{
    settings s;
    switch (parse_command_line(argc, argv, s)) {
    case parsed::ok: break;
    case parsed::usage: return usage(argv[0]);
    case parsed::zero_maxiter: std::printf("Error: maxiter == 0\n"); return -1;
    case parsed::zero_prec: std::printf("Error: prec == 0\n"); return -1;
    }

    crs_system m;
    if (!read_crs_file(s.path, m)) return -1;
    std::printf("%s: %d x %d matrix (%d elements)\n", s.path, m.rows(), m.cols(), m.nnz());
    const int n = m.cols();
    std::vector<double> b = s.cosine ? cosine_rhs(n) : row_sums(m);
    std::vector<double> x;
    if (!allocate_doubles(x, n, 1)) return -1;

    const double start = wtime();
    // Without a server every later call would fail the same way.
    if (VELM_INIT() != 0) return kNoServer;
    send_settings(s);
    put_crs("A", m);
    put_column_vector("b", b.data(), n);
    VELM_EXEC(reset_then("x", "x = A \\ b").c_str());
    get_doubles("x", x.data(), n);
    std::printf("%8lf sec.\n", wtime() - start);

    if (s.history && !print_history()) {
        std::fprintf(stderr, "Error: failed to get residual history\n");
        return -1;
    }
    VELM_FINALIZE();
    return 0;
}
