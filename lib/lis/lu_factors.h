// M = s^-1 (I + L)(D + U): a unit lower and an upper triangular factor
// stored by rows, the form of both the ILU and the SSOR preconditioner.
#pragma once

#include <vector>

#include "solve_context.h"

namespace lis {

struct triangle {
    std::vector<int> ptr{0};
    std::vector<int> col;
    std::vector<double> val;
    void end_row() { ptr.push_back(static_cast<int>(col.size())); }
};

class lu_factors final : public preconditioner {
public:
    // lower: strictly lower part of L; upper: strictly upper part of U;
    // inverse_diagonal: 1/D; scale: s.
    lu_factors(triangle lower, triangle upper, std::vector<double> inverse_diagonal, double scale);
    void apply(const double *r, double *z) const override;
    void apply_transpose(const double *r, double *z) const override;

private:
    triangle lower_, upper_;
    std::vector<double> inverse_diagonal_;
    double scale_;
};

} // namespace lis
