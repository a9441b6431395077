// Registers "TEST:fmt" a second time and "TEST:other", and rows that the
// earlier modules answer first.
#include "odd_module.h"

ODD_ENTRY(c_dup_add, 2, 3)
ODD_ENTRY(c_dup_probe, 1, 3)

namespace {
const binary_op_entry binary_rows[] = {
    ODD_BINARY(c_dup_add, 110),
    {},
};
const function_entry function_rows[] = {
    ODD_FUNCTION(c_dup_probe, "scalar probe(scalar, matrix)"),
    {},
};
} // namespace

ODD_EXPORT void init_c_dup(void)
{
    static const format_proc_table slots = {};
    velm_register_format("TEST:fmt", &slots);
    velm_register_format("TEST:other", &slots);
    velm_register_module("c_dup", nullptr, binary_rows, function_rows, nullptr);
}
