// Registers under a name that is not its file's stem.
#include "odd_module.h"

ODD_ENTRY(misnamed_add, 2, 5)

namespace {
const binary_op_entry binary_rows[] = {
    ODD_BINARY(misnamed_add, 121),
    {},
};
} // namespace

ODD_EXPORT void init_misnamed(void)
{
    velm_register_module("other", nullptr, binary_rows, nullptr, nullptr);
}
