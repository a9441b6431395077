// The stationary iterations Jacobi, Gauss-Seidel and SOR.  They use no
// preconditioner; every iteration ends with the true residual.
#include "solve_context.h"

namespace lis {

namespace {

// 1/diag(A), or nothing when an element is zero.
std::optional<std::vector<double>> inverse_diagonal(const system_matrix &A)
{
    std::vector<double> d = A.diagonal();
    for (double &v : d) {
        if (breaks_down(v)) return std::nullopt;
        v = 1.0 / v;
    }
    return d;
}

// Forward sweeps x_i := x_i + omega (b_i - A_i x) / a_ii with the newest x.
outcome sweep(const solve_context &c, const double *b, double *x, double omega)
{
    const int n = c.A.n();
    const auto dinv = inverse_diagonal(c.A);
    if (!dinv) return c.mon.breakdown(0);
    const csr_view &A = c.A.rows();
    std::vector<double> r(n);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        for (int i = 0; i < n; ++i) {
            double s = b[i];
            for (int e = A.ptr[i]; e < A.ptr[i + 1]; ++e) s -= A.val[e] * x[A.col[e]];
            x[i] += omega * s * (*dinv)[i];
        }
        if (auto done = c.mon.step(k, residual(c.A, b, x, r.data()))) return *done;
    }
    return c.mon.limit();
}

} // namespace

outcome solve_jacobi(const solve_context &c, const double *b, double *x)
{
    const int n = c.A.n();
    const auto dinv = inverse_diagonal(c.A);
    if (!dinv) return c.mon.breakdown(0);
    std::vector<double> r(n), z(n);
    if (auto done = c.mon.start(residual(c.A, b, x, r.data()))) return *done;
    for (int64_t k = 1; k <= c.mon.maxiter(); ++k) {
        multiply(n, dinv->data(), r.data(), z.data());
        axpy(n, 1.0, z.data(), x);
        if (auto done = c.mon.step(k, residual(c.A, b, x, r.data()))) return *done;
    }
    return c.mon.limit();
}

outcome solve_gauss_seidel(const solve_context &c, const double *b, double *x)
{
    return sweep(c, b, x, 1.0);
}

outcome solve_sor(const solve_context &c, const double *b, double *x)
{
    return sweep(c, b, x, c.omega);
}

} // namespace lis
