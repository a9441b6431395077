// Hybrid: z := an approximate solution of A z = r by an inner iterative
// solve from z = 0, without a preconditioner of its own, stopped after
// PMAXITER iterations or at relative residual PRESID.
#include <optional>
#include <utility>
#include <vector>

#include "memory_check.h"
#include "option_access.h"
#include "preconditioners.h"
#include "sparse_rows.h"
#include "workspace.h"

namespace lis {

namespace {

// rows := P rows P, P the reversal of the order: row and column i become
// n-1-i.
void reverse_order(owned_rows &rows)
{
    const int n = rows.n;
    admit(static_cast<int64_t>(rows.col.size()), sizeof(int) + sizeof(double),
          "lis hybrid preconditioner");
    owned_rows r;
    r.n = n;
    r.col.reserve(rows.col.size());
    r.val.reserve(rows.val.size());
    for (int i = n - 1; i >= 0; --i) {
        for (int k = rows.ptr[i]; k < rows.ptr[i + 1]; ++k) {
            r.col.push_back(n - 1 - rows.col[k]);
            r.val.push_back(rows.val[k]);
        }
        r.end_row();
    }
    rows = std::move(r);
}

class hybrid final : public preconditioner {
public:
    hybrid(const system_matrix &A, const int *options, const double *params)
        : A_(A), identity_(make_identity(A.n())),
          inner_(solver_for(option_at(options, LIS_OPTIONS_PSOLVER))),
          maxiter_(option_at(options, LIS_OPTIONS_PMAXITER)),
          tol_(param_at(params, LIS_PARAMS_PRESID)),
          restart_(option_at(options, LIS_OPTIONS_PRESTART)),
          ell_(option_at(options, LIS_OPTIONS_PELL)), omega_(param_at(params, LIS_PARAMS_PW))
    {
        int inner_options[LIS_OPTIONS_LEN];
        for (int k = 0; k < LIS_OPTIONS_LEN; ++k) inner_options[k] = options[k];
        inner_options[LIS_OPTIONS_SOLVER - 1] = option_at(options, LIS_OPTIONS_PSOLVER);
        inner_options[LIS_OPTIONS_RESTART - 1] = restart_;
        inner_options[LIS_OPTIONS_M - 1] = restart_;
        inner_options[LIS_OPTIONS_ELL - 1] = ell_;
        const double bytes = solver_vectors(inner_options, A.n()) * A.n() * sizeof(double);
        work_bytes_ = bytes < 9.2e18 ? static_cast<int64_t>(bytes) : INT64_MAX;
        admit(work_bytes_, "lis hybrid preconditioner");

        if (stationary(option_at(options, LIS_OPTIONS_PSOLVER)))
            for (double d : A.diagonal())
                if (breaks_down(d))
                    refuse_matrix("hybrid preconditioner: a zero diagonal element stops the "
                                  "inner stationary solver");
        // BiCG applies M^-T as well: the inner solve then runs on A^T, with
        // the unknowns in reverse order for Gauss-Seidel and SOR, since the
        // transpose of forward sweeps on A is backward sweeps on A^T.
        if (option_at(options, LIS_OPTIONS_SOLVER) == LIS_SOLVER_BICG) {
            reversed_ = stationary(option_at(options, LIS_OPTIONS_PSOLVER));
            admit(A.n(), 2 * sizeof(double), "lis hybrid preconditioner");
            transposed_ = transpose(A.rows(), "lis hybrid preconditioner");
            if (reversed_) reverse_order(transposed_);
            transposed_matrix_.emplace(system_matrix::crs(transposed_.view()));
            reversed_r_.resize(static_cast<std::size_t>(A.n()));
            reversed_z_.resize(static_cast<std::size_t>(A.n()));
        }
    }

    void apply(const double *r, double *z) const override { solve(A_, r, z); }
    void apply_transpose(const double *r, double *z) const override
    {
        if (!transposed_matrix_) return solve(A_, r, z);
        if (!reversed_) return solve(*transposed_matrix_, r, z);
        const int n = A_.n();
        for (int i = 0; i < n; ++i) reversed_r_[i] = r[n - 1 - i];
        solve(*transposed_matrix_, reversed_r_.data(), reversed_z_.data());
        for (int i = 0; i < n; ++i) z[i] = reversed_z_[n - 1 - i];
    }

private:
    void solve(const system_matrix &A, const double *r, double *z) const
    {
        const int n = A.n();
        admit(work_bytes_, "lis hybrid preconditioner");
        fill(n, 0.0, z);
        monitor inner_monitor(nrm2(n, r), tol_, maxiter_, LIS_PRINT_NONE);
        const solve_context c{A, *identity_, inner_monitor, restart_, ell_, restart_, omega_};
        // Whatever the inner solve ends with, its iterate is the answer;
        // the outer solver detects an iterate that is not finite.
        inner_(c, r, z);
    }

    const system_matrix &A_;
    std::unique_ptr<preconditioner> identity_;
    solver_fn inner_;
    int maxiter_;
    double tol_;
    int restart_, ell_;
    double omega_;
    int64_t work_bytes_ = 0;
    owned_rows transposed_;
    std::optional<system_matrix> transposed_matrix_; // A^T over transposed_, when needed
    bool reversed_ = false; // transposed_ is P A^T P, P the reversal of the order
    mutable std::vector<double> reversed_r_, reversed_z_;
};

} // namespace

std::unique_ptr<preconditioner> make_hybrid(const system_matrix &A, const int *options,
                                            const double *params)
{
    return std::make_unique<hybrid>(A, options, params);
}

} // namespace lis
