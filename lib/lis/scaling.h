// The system a solve iterates on: A x = b itself, D^-1 A x = D^-1 b
// (Jacobi scaling) or D^-1/2 A D^-1/2 y = D^-1/2 b with x = D^-1/2 y
// (symmetric diagonal scaling), D the diagonal of A.  Scaled matrices are
// copies; the caller's arrays are only read.
#pragma once

#include <optional>
#include <vector>

#include "lis_objects.h"
#include "solve_context.h"

namespace lis {

class scaled_system {
public:
    // Throws setup_breakdown when a scaling meets a zero diagonal element.
    scaled_system(const lis_matrix_struct &A, const double *b, int scale);

    const system_matrix &matrix() const { return *matrix_; }
    const double *rhs() const { return rhs_; }
    // Whether the unknowns change with the scaling (symmetric scaling).
    bool scales_unknowns() const { return !unknown_scale_.empty(); }
    void to_scaled(const double *x, double *y) const;   // y := D^1/2 x
    void from_scaled(const double *y, double *x) const; // x := D^-1/2 y

private:
    std::vector<double> values_; // scaled matrix values
    std::vector<double> scaled_rhs_;
    std::vector<double> unknown_scale_; // D^-1/2
    std::optional<system_matrix> matrix_;
    const double *rhs_ = nullptr;
};

} // namespace lis
