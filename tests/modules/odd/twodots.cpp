// Installed as "twodots.v1.so": initialised as init_twodots and registered
// as "twodots", so the server later looks for "twodots.so", which is absent.
#include "odd_module.h"

ODD_ENTRY(twodots_add, 2, 4)

namespace {
const binary_op_entry binary_rows[] = {
    ODD_BINARY(twodots_add, 120),
    {},
};
} // namespace

ODD_EXPORT void init_twodots(void)
{
    velm_register_module("twodots", nullptr, binary_rows, nullptr, nullptr);
}
