// A \ b for a double compressed-row matrix and a double column vector by the
// multi-precision kit's BiCG, and get_residual_history().
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "mp_krylov.h"
#include "mp_limits.h"
#include "mp_owned.h"
#include "mp_residual_history.h"
#include "mp_scalar.h"
#include "velm/crs_record.h"
#include "velm/diag.h"
#include "widesolve.h"

namespace widesolve {

namespace {

constexpr double kTolerance = 1e-12;
// BiCG's work vectors besides b and x.
constexpr std::uint64_t kWorkVectors = 6;
// The history is kept at a precision of its own: its values end as doubles.
constexpr mp_bitcnt_t kHistoryBits = 64;
// Marks history slots that no iteration wrote (residuals are never negative).
constexpr long kUnwritten = -1;

// Restores GNU MP's default precision, which is process-wide, when the
// solve ends.
class DefaultPrecision {
public:
    DefaultPrecision() : saved_(mpf_get_default_prec()) {}
    ~DefaultPrecision() { mpf_set_default_prec(saved_); }
    DefaultPrecision(const DefaultPrecision &) = delete;
    DefaultPrecision &operator=(const DefaultPrecision &) = delete;
    void set(mp_bitcnt_t bits) { mpf_set_default_prec(bits); }

private:
    mp_bitcnt_t saved_;
};

struct HistoryRelease {
    ~HistoryRelease() { mp_free_residual_history(); }
};

bool settings_acceptable(const settings &s)
{
    if (s.precision_bits < 1 || s.precision_bits > kMpMaxPrecisionBits) {
        velm::report_from("widesolve", "precision of %d bits refused (1 to %ld)", s.precision_bits,
                          kMpMaxPrecisionBits);
        return false;
    }
    // The solver answers maxiter+1 when it runs out, so INT_MAX is excluded.
    if (s.maxiter < 0 || s.maxiter == INT_MAX) {
        velm::report_from("widesolve", "iteration limit %d refused (0 to %d)", s.maxiter,
                          INT_MAX - 1);
        return false;
    }
    return true;
}

bool operands_acceptable(const velm_object *A, const velm_object *b, const crs_record *crs)
{
    const int32_t n = A->u.matrix.rows;
    if (n != A->u.matrix.cols) {
        velm::report_from("widesolve", "not a square matrix (%d x %d)", n, A->u.matrix.cols);
        return false;
    }
    if (b->u.vector.length != n) {
        velm::report_from("widesolve", "the right-hand side has %d elements, the matrix order %d",
                          b->u.vector.length, n);
        return false;
    }
    // GNU MP cannot hold an infinity or a NaN.
    const auto *values = static_cast<const double *>(crs->values);
    for (int32_t k = 0; k < crs->nnz; ++k)
        if (!std::isfinite(values[k])) {
            velm::report_from("widesolve", "the matrix holds a value that is not finite");
            return false;
        }
    const auto *rhs = static_cast<const double *>(b->u.vector.data);
    for (int32_t i = 0; i < n; ++i)
        if (!std::isfinite(rhs[i])) {
            velm::report_from("widesolve", "the right-hand side holds a value that is not finite");
            return false;
        }
    return true;
}

// The work a solve may ask for, in bits of precision x (order + stored
// entries) x iteration limit. The time per unit grows with the precision;
// at the highest one it is about 10 ns, so the longest solve admitted takes
// under a minute and the single-threaded server is not lost for hours.
constexpr std::uint64_t kMaxCost = std::uint64_t{1} << 32;

// Decided from the settings and sizes alone, before anything is converted.
bool cost_admitted(const crs_record *crs, int32_t n, const settings &s)
{
    const std::uint64_t size = std::uint64_t(n) + std::uint64_t(crs->nnz);
    const std::uint64_t per_iteration = std::uint64_t(s.precision_bits) * size;
    if (s.maxiter == 0 || per_iteration <= kMaxCost / std::uint64_t(s.maxiter)) return true;
    velm::report_from("widesolve",
                      "%d bits x %llu (order + stored entries) x %d iterations passes the cost "
                      "bound of %llu: refused",
                      s.precision_bits, static_cast<unsigned long long>(size), s.maxiter,
                      static_cast<unsigned long long>(kMaxCost));
    return false;
}

// The numbers of the solve at the requested precision and the history at
// its own must fit into the memory the server may still take.
bool memory_admitted(const crs_record *crs, int32_t n, const settings &s)
{
    const std::uint64_t numbers = std::uint64_t(crs->nnz) + std::uint64_t(n) * (2 + kWorkVectors);
    const std::uint64_t per_number = mp_bytes_per_number(mp_bitcnt_t(s.precision_bits));
    const std::uint64_t history = std::uint64_t(s.maxiter) * mp_bytes_per_number(kHistoryBits);
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<int64_t>::max());
    if (numbers > (limit - history) / per_number) return velm_memory_admit(-1, "widesolve");
    return velm_memory_admit(int64_t(numbers * per_number + history), "widesolve");
}

MpCrsPtr multi_precision_matrix(const crs_record *crs, int32_t n)
{
    MpCrsPtr A(mp_crs_new(n, n, crs->nnz));
    if (!A) return A;
    const auto *values = static_cast<const double *>(crs->values);
    for (int32_t k = 0; k < crs->nnz; ++k) {
        mpf_set_d(A->value[k], values[k]);
        A->index[k] = crs->col_idx[k];
    }
    for (int64_t i = 0; i <= int64_t(n); ++i) A->ptr[i] = crs->row_ptr[i];
    return A;
}

MpVectorPtr multi_precision_vector(const double *values, int32_t n)
{
    MpVectorPtr v(mp_vector_new(n));
    if (v)
        for (int32_t i = 0; i < n; ++i) mpf_set_d(v->data[i], values[i]);
    return v;
}

// Copies the written slots of the kit's history into the module's.
void keep_history()
{
    std::vector<double> &kept = last_history();
    kept.clear();
    if (!mp_residual_history) return;
    for (int k = 0; k < mp_residual_history->n; ++k) {
        if (mpf_sgn(mp_residual_history->data[k]) < 0) break;
        kept.push_back(mpf_get_d(mp_residual_history->data[k]));
    }
}

// Whether the solver's answer is a solution: a zero right-hand side (0), or
// an iteration within the limit whose recorded residual met the tolerance.
// BiCG also stops, answering k, when rho becomes zero before iteration k;
// nothing is recorded for k then, so that stop does not count as converged.
bool converged(int result, int maxiter)
{
    if (result == 0) return true;
    if (result < 1 || result > maxiter) return false;
    const std::vector<double> &history = last_history();
    return std::size_t(result) == history.size() && history.back() <= kTolerance;
}

void report_failure(int result, int maxiter)
{
    if (result < 0) return; // the kit has said why
    const std::vector<double> &history = last_history();
    if (result > maxiter)
        velm::report_from("widesolve", "no convergence within %d iterations (relative residual %e)",
                          maxiter, history.empty() ? 1.0 : history.back());
    else
        velm::report_from("widesolve", "breakdown in iteration %d (rho = 0)", result);
}

velm_object *double_column_vector(const mp_vector *x)
{
    velm_object *result = velm_object_new_column_vector(VELM_PREC_DOUBLE, x->n);
    if (!result) return nullptr;
    auto *values = static_cast<double *>(result->u.vector.data);
    for (int i = 0; i < x->n; ++i) values[i] = mpf_get_d(x->data[i]);
    return result;
}

velm_object *solve(const velm_object *A, const velm_object *b)
{
    const auto *crs = static_cast<const crs_record *>(A->u.matrix.storage);
    if (!operands_acceptable(A, b, crs)) return nullptr;
    const settings s = current_settings();
    if (!settings_acceptable(s)) return nullptr;
    const int32_t n = A->u.matrix.rows;
    if (!memory_admitted(crs, n, s) || !cost_admitted(crs, n, s)) return nullptr;

    DefaultPrecision precision;
    precision.set(kHistoryBits);
    HistoryRelease release_history;
    if (mp_init_residual_history(s.maxiter) != 0) {
        velm::report_from("widesolve", "out of memory");
        return nullptr;
    }
    mp_vector_set(mp_residual_history, MpScalar(kUnwritten));

    precision.set(mp_bitcnt_t(s.precision_bits));
    MpCrsPtr matrix = multi_precision_matrix(crs, n);
    MpVectorPtr rhs = multi_precision_vector(static_cast<const double *>(b->u.vector.data), n);
    MpVectorPtr x(mp_vector_new(n));
    if (!matrix || !rhs || !x) {
        velm::report_from("widesolve", "out of memory");
        return nullptr;
    }
    MpScalar eps;
    mpf_set_d(eps, kTolerance);
    const int result = mp_bicg(matrix.get(), rhs.get(), x.get(), s.maxiter, eps, 0);
    keep_history();
    if (!converged(result, s.maxiter)) {
        report_failure(result, s.maxiter);
        return nullptr;
    }
    return double_column_vector(x.get());
}

} // namespace

} // namespace widesolve

int widesolve_solve(int argc, module_arg *argv)
{
    if (argc != 2) return -1;
    const velm_object *A = argv[0].object, *b = argv[1].object;
    std::printf("widesolve: widesolve_solve(0x%lx, 0x%lx)\n", velm::address(A), velm::address(b));
    // A solve refused before it runs has no history: an older solve's must
    // not pass for its.
    widesolve::last_history().clear();
    if (A->kind != VELM_KIND_MATRIX || A->format_id != velm_find_format_id(VELM_CRS_FORMAT_NAME) ||
        b->kind != VELM_KIND_COLUMN_VECTOR)
        return -1;
    velm_object *x = widesolve::solve(A, b);
    if (!x) return -1;
    argv[2].object = x;
    return 0;
}

int widesolve_get_residual_history(int, module_arg *argv)
{
    std::printf("widesolve: widesolve_get_residual_history()\n");
    const std::vector<double> &history = widesolve::last_history();
    if (history.empty()) {
        velm::report_from("widesolve", "no residual history available");
        return -1;
    }
    velm_object *h = velm_object_new_column_vector(VELM_PREC_DOUBLE, int32_t(history.size()));
    if (!h) return -1;
    std::copy(history.begin(), history.end(), static_cast<double *>(h->u.vector.data));
    argv[0].object = h;
    return 0;
}
