// Right preconditioning for the solvers that iterate on A M^-1 u = r0: the
// operator A M^-1 and the correction x := x + M^-1 u at the end.
#pragma once

#include <vector>

#include "solve_context.h"

namespace lis {

class right_preconditioned {
public:
    explicit right_preconditioned(const solve_context &c)
        : c_(c), work_(static_cast<std::size_t>(c.A.n()))
    {
    }

    void apply(const double *v, double *y)
    { // y := A M^-1 v
        c_.M.apply(v, work_.data());
        c_.A.apply(work_.data(), y);
    }
    void correct(const double *u, double *x)
    { // x := x + M^-1 u
        c_.M.apply(u, work_.data());
        axpy(c_.A.n(), 1.0, work_.data(), x);
    }

private:
    const solve_context &c_;
    std::vector<double> work_;
};

} // namespace lis
