// The band LU solve x = A \ b of the bandstore module, reached through the
// server's registry exactly as the interpreter reaches it, against calling
// dgbtrf and dgbtrs directly on the same band in the same run. Like the
// module, the direct caller keeps A: it copies the band into the
// factorisation layout (kl extra rows per column) before it factors. The
// headline compares with work arrays reused across solves; the direct solve
// with fresh work arrays per solve, allocated as the module allocates its
// own (velm_malloc, huge-page blocks), is shown beside it. Medians of the
// samples, the three sides taking turns.
//
//   band_lu_bench [n [samples]]     default n = 10^6, kl = ku = 2
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/registry.h"
#include "module_timing.h"
#include "report.h"
#include "velm/band_record.h"
#include "velm/lapack_dumb.h"
#include "velm/velm.h"

namespace {

constexpr int kl = 2, ku = 2, ld = kl + ku + 1, ldab = 2 * kl + ku + 1;

using velmbench::now;
using velmbench::quiet_stdout;

// A non-symmetric band that needs row interchanges now and then.
std::vector<double> make_band(int n)
{
    std::vector<double> v((size_t)n * ld, 0.0);
    for (int64_t j = 0; j < n; ++j)
        for (int s = 0; s < ld; ++s) {
            const int64_t i = j - ku + s;
            if (i < 0 || i >= n) continue;
            v[(size_t)(j * ld + s)] =
                i == j ? 1.0 + (double)(j % 3) : std::sin((double)(7 * i + j));
        }
    return v;
}

struct direct_arrays {
    std::vector<double> ab;
    std::vector<int> ipiv;
};

// Copy into the factorisation layout, factor, solve; false on a LAPACK failure.
bool direct_solve(const std::vector<double> &band, int n, double *x, double *ab, int *ipiv)
{
    for (int64_t j = 0; j < n; ++j) {
        double *column = ab + j * ldab;
        std::memset(column, 0, kl * sizeof(double));
        std::memcpy(column + kl, band.data() + j * ld, ld * sizeof(double));
    }
    int info = 0;
    call_dgbtrf(n, n, kl, ku, ab, ldab, ipiv, &info);
    if (info != 0) return false;
    call_dgbtrs('N', n, kl, ku, 1, ab, ldab, ipiv, x, n, &info);
    return info == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int n = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1000000;
    const int samples = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 15;
    module_fn solve = nullptr;
    int band_id = -1;
    {
        quiet_stdout quiet;
        init_module_stack();
        load_modules(VELM_FORMAT_MODULES);
        band_id = velm_find_format_id(VELM_BAND_FORMAT_NAME);
        module_impl *impl =
            velm_find_binary_op_impl(VELM_OP_SOLVE, VELM_PREC_DOUBLE, VELM_KIND_MATRIX, band_id,
                                     VELM_KIND_COLUMN_VECTOR, -1);
        if (impl) solve = impl->fn;
        std::free(impl);
    }
    if (band_id < 0 || !solve) {
        std::fprintf(stderr, "band_lu_bench: the bandstore module is not in %s\n",
                     VELM_FORMAT_MODULES);
        return 1;
    }
    const std::vector<double> band = make_band(n);
    std::vector<double> b((size_t)n);
    for (int i = 0; i < n; ++i) b[(size_t)i] = 1.0 + (i % 11) * 0.25;

    velm_object *A = velm_object_new_matrix(VELM_PREC_DOUBLE, band_id, n, n);
    band_storage *record = static_cast<band_storage *>(std::malloc(sizeof(band_storage)));
    record->kl = kl;
    record->ku = ku;
    record->values = std::malloc(band.size() * sizeof(double));
    std::memcpy(record->values, band.data(), band.size() * sizeof(double));
    A->u.matrix.storage = record;
    velm_object *x = nullptr;
    {
        quiet_stdout quiet;
        x = velm_object_new_column_vector(VELM_PREC_DOUBLE, n);
    }
    double *xm = static_cast<double *>(x->u.vector.data);
    std::vector<double> xd((size_t)n);
    direct_arrays reused{std::vector<double>((size_t)n * ldab), std::vector<int>((size_t)n)};

    bool ok = true;
    const std::vector<velmbench::Samples> t = velmbench::alternate(
        samples,
        {[&] {
             std::copy(b.begin(), b.end(), xm);
             quiet_stdout quiet;
             module_arg args[3] = {{A, nullptr}, {x, nullptr}, {nullptr, nullptr}};
             const double t0 = now();
             ok = ok && solve(2, args) == 0;
             return now() - t0;
         },
         [&] {
             std::copy(b.begin(), b.end(), xd.begin());
             const double t0 = now();
             auto *ab =
                 static_cast<double *>(velm_malloc((int64_t)n * ldab * 8, "band factorisation"));
             auto *ipiv = static_cast<int *>(velm_malloc((int64_t)n * 4, "pivots"));
             ok = ok && ab && ipiv && direct_solve(band, n, xd.data(), ab, ipiv);
             std::free(ab);
             std::free(ipiv);
             return now() - t0;
         },
         [&] {
             std::copy(b.begin(), b.end(), xd.begin());
             const double t0 = now();
             ok = ok && direct_solve(band, n, xd.data(), reused.ab.data(), reused.ipiv.data());
             return now() - t0;
         }});
    const double ours = t[0].median(), fresh = t[1].median(), kept = t[2].median();
    double difference = 0;
    for (int i = 0; i < n; ++i) difference = std::max(difference, std::fabs(xm[i] - xd[(size_t)i]));
    std::printf("band LU solve, n = %d, kl = %d, ku = %d, median of %d\n", n, kl, ku, samples);
    std::printf("  bandstore                               %s\n", t[0].describe_time().c_str());
    std::printf("  dgbtrf/dgbtrs, arrays reused            %s   ratio %.3f\n",
                t[2].describe_time().c_str(), ours / kept);
    std::printf("  dgbtrf/dgbtrs, fresh velm_malloc arrays %s   ratio %.3f\n",
                t[1].describe_time().c_str(), ours / fresh);
    std::printf("  largest difference of the solutions %.3g%s\n", difference,
                ok ? "" : "   (a solve failed)");
    velmbench::summary(velmbench::text("band LU x = A \\ b n=%d vs dgbtrf/dgbtrs", n),
                       velmbench::time_text(ours), velmbench::time_text(kept), ours / kept,
                       "<=1.10");
    {
        quiet_stdout quiet;
        velm_object_free(x);
        velm_object_free(A);
    }
    return ok && difference < 1e-8 ? 0 : 1;
}
