// cgdemo: the reference kit's conjugate gradient on a fixed tridiagonal
// system of order 1000 whose exact solution is all -1.
#include <cmath>
#include <cstdio>
#include <vector>

#include "ovi_kit.h"

namespace {

constexpr int kOrder = 1000;

// 2 on the diagonal, -1 beside it, 0-based compressed rows.
struct Tridiagonal {
    std::vector<double> values;
    // Starts with 0 so that row i occupies positions row_ptr[i] up to but excluding row_ptr[i +
    // 1]; n rows give n + 1 offsets.
    std::vector<int> row_ptr{0};
    std::vector<int> col_idx;

    explicit Tridiagonal(int n)
    {
        // Columns are added in ascending order. The first and last rows hold two entries and the
        // others three, so order 1000 stores 2998 and row_ptr begins 0, 2, 5.
        for (int i = 0; i < n; ++i) {
            if (i > 0) add(i - 1, -1.0);
            add(i, 2.0);
            if (i < n - 1) add(i + 1, -1.0);
            row_ptr.push_back(static_cast<int>(values.size()));
        }
    }
    void add(int column, double value)
    {
        col_idx.push_back(column);
        values.push_back(value);
    }
};

double residual_norm(const Tridiagonal &A, const std::vector<double> &b,
                     const std::vector<double> &x)
{
    double sum = 0.0;
    for (size_t i = 0; i + 1 < A.row_ptr.size(); ++i) {
        double r = b[i];
        for (int k = A.row_ptr[i]; k < A.row_ptr[i + 1]; ++k) r -= A.values[k] * x[A.col_idx[k]];
        sum += r * r;
    }
    return std::sqrt(sum);
}

} // namespace

int main()
{
    Tridiagonal A(kOrder);
    std::vector<double> b(kOrder, 0.0);
    // With x all -1 an inner row gives 1 - 2 + 1 = 0, while the two end rows lack a neighbour and
    // give -2 + 1 = -1.
    b.front() = b.back() = -1.0;
    std::vector<double> x(kOrder, 0.0);
    std::vector<double> work(4 * kOrder);

    ovi_matrix record{};
    record.format = OVI_CRS;
    record.n = kOrder;
    record.nnz = static_cast<int>(A.values.size());
    // The record borrows the vectors' storage, so A must outlive it and take no further add calls.
    record.values = A.values.data();
    record.ptr = A.row_ptr.data();
    record.index = A.col_idx.data();

    const double rparam[] = {1e-10};
    // The first element goes in as the iteration limit and is printed after the solve as the
    // iteration count.
    int iparam[] = {kOrder, 0, 0};
    if (ovi_cg(b.data(), x.data(), work.data(), rparam, iparam, &record) == OVI_MAXITER) {
        std::printf("too many iterations\n");
        return -1;
    }
    std::printf("||b-Ax|| = %e\n", residual_norm(A, b, x));
    std::printf("iter = %d\n", iparam[0]);
    return 0;
}
