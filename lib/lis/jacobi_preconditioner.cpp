// M = I and M = diag(A).
#include <vector>

#include "preconditioners.h"

namespace lis {

namespace {

// Copies r to z, and reports itself through is_identity so that a solver such as CG can skip the
// call and the extra vector.
class identity final : public preconditioner {
public:
    explicit identity(int n) : n_(n) {}
    void apply(const double *r, double *z) const override { copy(n_, r, z); }
    void apply_transpose(const double *r, double *z) const override { copy(n_, r, z); }
    bool is_identity() const override { return true; }

private:
    int n_;
};

// Stores reciprocals, so applying it is one elementwise product; a diagonal matrix equals its
// transpose, hence the shared code.
class diagonal_scaling final : public preconditioner {
public:
    explicit diagonal_scaling(std::vector<double> inverse) : inverse_(std::move(inverse)) {}
    void apply(const double *r, double *z) const override
    {
        multiply(static_cast<int>(inverse_.size()), inverse_.data(), r, z);
    }
    void apply_transpose(const double *r, double *z) const override { apply(r, z); }

private:
    std::vector<double> inverse_;
};

} // namespace

std::unique_ptr<preconditioner> make_identity(int n)
{
    return std::make_unique<identity>(n);
}

// Inverts a copy of the diagonal in place, 4 becoming 0.25, and throws at the first element that
// cannot be a divisor, before any preconditioner exists.
std::unique_ptr<preconditioner> make_jacobi(const system_matrix &A)
{
    std::vector<double> d = A.diagonal();
    for (double &v : d) {
        if (breaks_down(v)) throw setup_breakdown{};
        v = 1.0 / v;
    }
    return std::make_unique<diagonal_scaling>(std::move(d));
}

} // namespace lis
