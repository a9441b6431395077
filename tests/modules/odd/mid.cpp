// Stands where a solver module stands in the module directory, between the
// arithmetic module and vecmat: rows for double column vectors scaled and
// for the double dot product, which must be found before vecmat's.
#include "odd_module.h"

ODD_ENTRY(mid_scale, 2, 8)
ODD_ENTRY(mid_dot, 2, 8)

namespace {
const binary_op_entry binary_rows[] = {
    {mid_scale, "mid_scale", VELM_OP_MUL, VELM_PREC_DOUBLE, VELM_KIND_SCALAR, nullptr,
     VELM_KIND_COLUMN_VECTOR, nullptr, 2, 0},
    {mid_dot, "mid_dot", VELM_OP_MUL, VELM_PREC_DOUBLE, VELM_KIND_ROW_VECTOR, nullptr,
     VELM_KIND_COLUMN_VECTOR, nullptr, 2, 0},
    {},
};
} // namespace

ODD_EXPORT void init_mid(void)
{
    velm_register_module("mid", nullptr, binary_rows, nullptr, nullptr);
}
