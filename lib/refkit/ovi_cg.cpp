// Unpreconditioned conjugate gradient on an ovi_matrix of any format.
//
// The loop is the textbook one (z := r, rho := r.z, p := z + (rho/rho_old)p,
// q := A p, alpha := rho/(p.q), x += alpha p, r -= alpha q), with passes over
// the vectors merged where that changes no result: every sum still runs from
// element 0 upwards and every element sees the same operations, so the
// iterates are those of the separate kit calls. With z = r, r.z is r.r, the
// residual norm's sum of the previous step.
#include <cmath>
#include <cstdio>

#include "ovi_kit.h"
#include "parallel_loops.h"

namespace {

// Rows first .. last-1 of q := A p for compressed rows, and their sum of
// p[i] q[i].
double rows_product_and_dot(const int *__restrict ptr, const int *__restrict col,
                            const double *__restrict val, const double *__restrict p,
                            double *__restrict q, std::int64_t first, std::int64_t last)
{
    double dot = 0.0;
    int begin = first < last ? ptr[first] : 0;
    for (std::int64_t i = first; i < last; ++i) {
        const int end = ptr[i + 1];
        double sum = 0.0;
        for (int k = begin; k < end; ++k) sum += val[k] * p[col[k]];
        q[i] = sum;
        dot += p[i] * sum;
        begin = end;
    }
    return dot;
}

// q := A p and the sum of p[i] q[i], in one pass for compressed rows.
double product_and_dot(const ovi_matrix *A, const double *p, double *q)
{
    const int n = A->n;
    if (A->format != OVI_CRS) {
        ovi_matvec(1.0, A, p, 0.0, q);
        return ovi_dot(n, p, q);
    }
    return velm::blocked_sum(n, [=](std::int64_t first, std::int64_t last) {
        return rows_product_and_dot(A->ptr, A->index, A->values, p, q, first, last);
    });
}

// Elements first .. last-1 of x := alpha p + x and r := -alpha q + r;
// returns their sum of r[i] r[i].
double update_range(double alpha, const double *__restrict p, const double *__restrict q,
                    double *__restrict x, double *__restrict r, std::int64_t first,
                    std::int64_t last)
{
    double rr = 0.0;
    for (std::int64_t i = first; i < last; ++i) {
        x[i] = alpha * p[i] + x[i];
        r[i] = -alpha * q[i] + r[i];
        rr += r[i] * r[i];
    }
    return rr;
}

double update(int n, double alpha, const double *p, const double *q, double *x, double *r)
{
    return velm::blocked_sum(n, [=](std::int64_t first, std::int64_t last) {
        return update_range(alpha, p, q, x, r, first, last);
    });
}

} // namespace

extern "C" int ovi_cg(const double *b, double *x, double *work, const double *rparam, int *iparam,
                      const ovi_matrix *A)
{
    const int n = A->n;
    const double tolerance = rparam[0];
    const int max_iterations = iparam[0];
    const bool trace = iparam[2] != 0;
    double *r = work;
    double *z = work + n;
    double *p = work + 2 * static_cast<long>(n);
    double *q = work + 3 * static_cast<long>(n);

    ovi_copy(n, b, r);
    if (ovi_dot(n, x, x) != 0.0) {
        ovi_matvec(-1.0, A, x, 1.0, r);
        // Absolute test for a start that is already good enough; the iteration
        // count is deliberately left as it came in.
        if (ovi_nrm2(n, r) <= tolerance) return OVI_CONVERGED;
    }
    const double b_norm = std::sqrt(ovi_dot(n, b, b));
    const double inverse_b_norm = b_norm == 0.0 ? 1.0 : 1.0 / b_norm;

    ovi_setv(n, 0.0, p);
    (void)z; // z := r, the place of a preconditioner, is r itself here
    double rho_old = 1.0;
    double rho = ovi_dot(n, r, r);
    for (int64_t k = 1; k <= max_iterations; ++k) {
        ovi_xpay(n, r, rho / rho_old, p);
        const double alpha = rho / product_and_dot(A, p, q);
        const double rr = update(n, alpha, p, q, x, r);
        const double residual = std::sqrt(rr) * inverse_b_norm;
        if (trace) std::printf("iter: %5d  residual = %e\n", (int)k, residual);
        if (residual <= tolerance) {
            iparam[0] = k;
            return OVI_CONVERGED;
        }
        rho_old = rho;
        rho = rr;
    }
    return OVI_MAXITER;
}
