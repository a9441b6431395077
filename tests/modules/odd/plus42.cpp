// A "+" between two scalars that answers 42, to show which module the
// search order picks.
#include "odd_module.h"

ODD_ENTRY(plus42_add, 2, 42)

namespace {
const binary_op_entry binary_rows[] = {
    ODD_BINARY(plus42_add, VELM_OP_ADD),
    {},
};
} // namespace

ODD_EXPORT void init_plus42(void)
{
    velm_register_module("plus42", nullptr, binary_rows, nullptr, nullptr);
}
