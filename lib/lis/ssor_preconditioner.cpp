// SSOR: M = (D/w + L) (D/w)^-1 (D/w + U) / (2 - w), as unit lower times
// upper factors: (I + w L D^-1)(D/w + U) / (2 - w).
#include "lu_factors.h"
#include "preconditioners.h"

namespace lis {

std::unique_ptr<preconditioner> make_ssor(const system_matrix &A, double omega)
{
    if (breaks_down(omega) || breaks_down(2.0 - omega)) throw setup_breakdown{};
    std::vector<double> d = A.diagonal();
    for (double v : d)
        if (breaks_down(v)) throw setup_breakdown{};
    const csr_view &rows = A.rows();
    triangle lower, upper;
    for (int i = 0; i < rows.n; ++i) {
        for (int k = rows.ptr[i]; k < rows.ptr[i + 1]; ++k) {
            const int j = rows.col[k];
            if (j < i) {
                lower.col.push_back(j);
                lower.val.push_back(omega * rows.val[k] / d[j]);
            } else if (j > i) {
                upper.col.push_back(j);
                upper.val.push_back(rows.val[k]);
            }
        }
        lower.end_row();
        upper.end_row();
    }
    for (double &v : d) v = omega / v;
    return std::make_unique<lu_factors>(std::move(lower), std::move(upper), std::move(d),
                                        2.0 - omega);
}

} // namespace lis
