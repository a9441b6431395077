/*
 * Wraps the library's create and destroy calls so that handles are released at scope exit, and
 * runs a complete solve on top of them. A solve copies b into a library vector, passes the
 * settings arrays to lis_solve, then copies x, the status and the residual history into plain
 * vectors. The result therefore stays usable after the handles are gone.
 */
#include "lis_handles.h"

#include <stdexcept>

vector_handle::vector_handle(int n)
{
    if (lis_vector_create(n, 0, 0, &v) != LIS_SUCCESS) throw std::runtime_error("vector");
}

vector_handle::vector_handle(const std::vector<double> &values)
    : vector_handle(static_cast<int>(values.size()))
{
    for (std::size_t i = 0; i < values.size(); ++i) lis_vector_values(v)[i] = values[i];
}

std::vector<double> vector_handle::values() const
{
    int n = 0;
    lis_vector_get_size(v, &n);
    return std::vector<double>(lis_vector_values(v), lis_vector_values(v) + n);
}

matrix_handle::matrix_handle(crs_matrix &M)
{
    if (lis_matrix_create(M.n, 0, 0, &A) != LIS_SUCCESS ||
        lis_matrix_set_crs(static_cast<int>(M.col.size()), M.ptr.data(), M.col.data(), M.val.data(),
                           A) != LIS_SUCCESS ||
        lis_matrix_assemble(&A, LIS_MATRIX_CRS) != LIS_SUCCESS)
        throw std::runtime_error("matrix");
}

matrix_handle::matrix_handle(int n, std::vector<double> &dense)
{
    if (lis_matrix_create(n, 0, 0, &A) != LIS_SUCCESS ||
        lis_matrix_set_dense(dense.data(), A) != LIS_SUCCESS ||
        lis_matrix_assemble(&A, LIS_MATRIX_DNS) != LIS_SUCCESS)
        throw std::runtime_error("dense matrix");
}

matrix_handle::~matrix_handle()
{
    lis_matrix_unset(A);
    lis_matrix_destroy(A);
}

solver_settings::solver_settings(const std::string &text)
{
    // A count of 1 leaves no option words to read, so this call fills in defaults; it must come
    // first, or it would overwrite what the text sets.
    const char *argv[] = {"test"};
    lis_initialize(1, argv, nullptr, options, params);
    lis_set_options(text.c_str(), options, params);
}

solve_result solve(lis_matrix A, const std::vector<double> &b, const solver_settings &s)
{
    vector_handle bv(b), x(static_cast<int>(b.size()));
    solve_result r;
    // The -1.0 fill marks entries not written: an iteration entry still at -1.0 skips the history
    // below.
    r.status.assign(LIS_STATUS_LEN, -1.0);
    r.code = lis_solve(A, bv.v, x.v, s.params, s.options, r.status.data());
    r.x = x.values();
    const int iterations = static_cast<int>(r.status[LIS_STATUS_ITER - 1]);
    if (iterations > 0) {
        vector_handle h(iterations);
        lis_vector_set_all(-1.0, h.v);
        // This call names no matrix or solve, so it directly follows the solve it reports on.
        lis_get_residual_history(h.v);
        r.history = h.values();
    }
    return r;
}

solve_result solve(crs_matrix &A, const std::vector<double> &b, const std::string &options)
{
    matrix_handle M(A);
    return solve(M.A, b, solver_settings(options));
}
