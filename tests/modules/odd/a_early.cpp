// Loads before the format "TEST:fmt" exists: its row naming that format
// matches matrices of every format.
#include "odd_module.h"

ODD_ENTRY(a_early_negate, 1, 1)
ODD_ENTRY(a_early_add, 2, 1)

namespace {
const unary_op_entry unary_rows[] = {
    ODD_UNARY(a_early_negate, 101, VELM_KIND_MATRIX, "TEST:fmt"),
    {},
};
const binary_op_entry binary_rows[] = {
    ODD_BINARY(a_early_add, 110),
    {},
};
} // namespace

ODD_EXPORT void init_a_early(void)
{
    velm_register_module("a_early", unary_rows, binary_rows, nullptr, nullptr);
}
