// A row whose symbol the library does not export, and a good row after it
// that the failed binding hides.
#include "odd_module.h"

ODD_ENTRY(nosym_add, 2, 6)

namespace {
const binary_op_entry binary_rows[] = {
    {nosym_add, "nosym_missing", 122, VELM_PREC_ALL, VELM_KIND_SCALAR, nullptr, VELM_KIND_SCALAR,
     nullptr, 2, 0},
    ODD_BINARY(nosym_add, 122),
    {},
};
} // namespace

ODD_EXPORT void init_nosym(void)
{
    velm_register_module("nosym", nullptr, binary_rows, nullptr, nullptr);
}
