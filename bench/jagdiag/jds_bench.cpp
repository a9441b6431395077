// y = A * x with a jagged-diagonal matrix (jagdiag, made by the function JDS
// from the compressed-row matrix) against the compressed-row product of
// rowsparse and Eigen's row-major sparse product on the same arrays, in one
// run, on the 2-D Poisson matrix and on a matrix of very uneven rows (most
// rows short, one in a thousand two thousand entries long). The module
// products are reached through the server's registry as the interpreter
// reaches them, and return a new vector per call.
//
//   jds_bench [grid [samples]]     default grid 1000 (10^6 unknowns)
#include <Eigen/SparseCore>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/registry.h"
#include "crs_matrix.h"
#include "module_timing.h"
#include "report.h"
#include "velm/jds_record.h"
#include "velm/velm.h"

namespace {

using Crs = velmbench::crs_matrix;
using velmbench::crs_object;
using velmbench::now;
using velmbench::quiet_stdout;

// n rows of 1 to 3 entries near the diagonal, every thousandth row 2000
// entries spread over a window of 20000 columns; columns ascending.
Crs uneven(int n)
{
    Crs A;
    A.rows = A.cols = n;
    std::mt19937 g(11);
    for (int i = 0; i < n; ++i) {
        std::vector<int> cols;
        if (i % 1000 == 500) {
            const int first = std::max(0, std::min(n - 20000, i - 10000));
            for (int k = 0; k < 2000 && first + 10 * k < n; ++k) cols.push_back(first + 10 * k);
        } else {
            const int count = 1 + (int)(g() % 3);
            for (int k = 0; k < count; ++k)
                cols.push_back(std::clamp(i + (int)(g() % 61) - 30, 0, n - 1));
            std::sort(cols.begin(), cols.end());
            cols.erase(std::unique(cols.begin(), cols.end()), cols.end());
        }
        for (int c : cols) {
            A.col_idx.push_back(c);
            A.values.push_back(1.0 / (1 + (c + i) % 13));
        }
        A.row_ptr.push_back((int)A.col_idx.size());
    }
    return A;
}

struct Entries {
    module_fn to_jds = nullptr, jds_product = nullptr, crs_product = nullptr;
    int crs_id = -1;
};

// Time of the best of `samples` runs of `inner` calls.
template <class F> double per_call(int inner, F &&body)
{
    const double t0 = now();
    for (int k = 0; k < inner; ++k) body();
    return (now() - t0) / inner;
}

void compare(const char *label, const Crs &A, const Entries &e, int samples)
{
    const long nnz = (long)A.values.size();
    using Matrix = Eigen::SparseMatrix<double, Eigen::RowMajor, int>;
    const Eigen::Map<const Matrix> E(A.rows, A.cols, (int)nnz, A.row_ptr.data(), A.col_idx.data(),
                                     A.values.data());
    quiet_stdout quiet;
    velm_object *C = crs_object(A, e.crs_id);
    module_arg conv[2] = {{C, nullptr}, {nullptr, nullptr}};
    const double t_convert = now();
    if (e.to_jds(1, conv) < 0) {
        std::fprintf(stderr, "jds_bench: JDS failed\n");
        std::exit(1);
    }
    const double convert = now() - t_convert;
    velm_object *J = conv[1].object;
    velm_object *x = velm_object_new_column_vector(VELM_PREC_DOUBLE, A.cols);
    double *xd = static_cast<double *>(x->u.vector.data);
    for (int k = 0; k < A.cols; ++k) xd[k] = 1.0 + (k % 17) * 0.125;
    const Eigen::Map<const Eigen::VectorXd> ex(xd, A.cols);
    Eigen::VectorXd ey(A.rows);

    auto module_product = [&](module_fn fn, velm_object *M) {
        module_arg argv[3] = {{M, nullptr}, {x, nullptr}, {nullptr, nullptr}};
        fn(2, argv);
        velm_object_free(argv[2].object);
    };
    const int inner = std::max(1, (int)(2e7 / std::max(nnz, 1L)));
    double jds = 1e300, crs = 1e300, eigen = 1e300;
    // Samples alternate between the three so that a busy machine slows all.
    for (int s = 0; s < samples; ++s) {
        jds = std::min(jds, per_call(inner, [&] { module_product(e.jds_product, J); }));
        crs = std::min(crs, per_call(inner, [&] { module_product(e.crs_product, C); }));
        eigen = std::min(eigen, per_call(inner, [&] { ey.noalias() = E * ex; }));
    }
    // One more product of each for the comparison of the results.
    double difference = 0;
    {
        module_arg a[3] = {{J, nullptr}, {x, nullptr}, {nullptr, nullptr}};
        module_arg b[3] = {{C, nullptr}, {x, nullptr}, {nullptr, nullptr}};
        e.jds_product(2, a);
        e.crs_product(2, b);
        const double *y1 = static_cast<const double *>(a[2].object->u.vector.data);
        const double *y2 = static_cast<const double *>(b[2].object->u.vector.data);
        for (int i = 0; i < A.rows; ++i)
            difference = std::max({difference, std::fabs(y1[i] - y2[i]), std::fabs(y1[i] - ey[i])});
        velm_object_free(a[2].object);
        velm_object_free(b[2].object);
    }
    const int ndiag = static_cast<const jds_storage *>(J->u.matrix.storage)->ndiag;
    velm_object_free(x);
    velm_object_free(J);
    velm_object_free(C);
    FILE *out = fdopen(dup(quiet.saved()), "w");
    std::fprintf(out, "%s: %d x %d, %ld entries, %d jagged diagonals (JDS made in %.1f ms)\n",
                 label, A.rows, A.cols, nnz, ndiag, 1e3 * convert);
    std::fprintf(out, "  A*x  jagdiag %9.4f ms   rowsparse %9.4f ms   Eigen %9.4f ms\n", 1e3 * jds,
                 1e3 * crs, 1e3 * eigen);
    std::fprintf(out,
                 "       jagdiag/Eigen %.3f   jagdiag/rowsparse %.3f   (largest difference %.3g)\n",
                 jds / eigen, jds / crs, difference);
    velmbench::summary(velmbench::text("jagdiag A*x %s vs Eigen", label), velmbench::time_text(jds),
                       velmbench::time_text(eigen), jds / eigen, "<=1.00", out);
    std::fclose(out);
}

} // namespace

int main(int argc, char **argv)
{
    const int grid = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 1000;
    const int samples = argc > 2 && std::atoi(argv[2]) > 0 ? std::atoi(argv[2]) : 9;
    Entries e;
    {
        quiet_stdout quiet;
        init_module_stack();
        load_modules(VELM_FORMAT_MODULES);
        e.crs_id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
        const int jds_id = velm_find_format_id(VELM_JDS_FORMAT_NAME);
        module_impl *j = velm_find_binary_op_impl(VELM_OP_MUL, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                                                  jds_id, VELM_KIND_COLUMN_VECTOR, -1);
        module_impl *c = velm_find_binary_op_impl(VELM_OP_MUL, VELM_PREC_DOUBLE, VELM_KIND_MATRIX,
                                                  e.crs_id, VELM_KIND_COLUMN_VECTOR, -1);
        if (j) e.jds_product = j->fn;
        if (c) e.crs_product = c->fn;
        std::free(j);
        std::free(c);
        void *module = velm_dlopen(VELM_FORMAT_MODULES "/jagdiag.so");
        if (module)
            e.to_jds = reinterpret_cast<module_fn>(velm_dlsym(module, "velm_jds_func_crs_to_jds"));
        if (e.crs_id < 0 || jds_id < 0 || !e.jds_product || !e.crs_product || !e.to_jds) {
            std::fprintf(stderr, "jds_bench: jagdiag and rowsparse are not both in %s\n",
                         VELM_FORMAT_MODULES);
            return 1;
        }
    }
    compare(("2-D Poisson " + std::to_string(grid) + " x " + std::to_string(grid)).c_str(),
            velmbench::poisson_matrix(grid), e, samples);
    compare("uneven rows", uneven(grid * grid), e, samples);
    return 0;
}
