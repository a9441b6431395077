// Registers the format "TEST:fmt" and then rows naming it, a row whose kind
// mask is not exactly "matrix", and good and bad signatures.
#include "odd_module.h"

ODD_ENTRY(b_format_negate, 1, 2)
ODD_ENTRY(b_format_negate_any, 1, 2)
ODD_ENTRY(b_format_add, 2, 2)
ODD_ENTRY(b_format_probe, 1, 2)
ODD_ENTRY(b_format_proc, 0, 2)

namespace {
const unary_op_entry unary_rows[] = {
    ODD_UNARY(b_format_negate, 101, VELM_KIND_MATRIX, "TEST:fmt"),
    ODD_UNARY(b_format_negate_any, 102, VELM_KIND_MATRIX | VELM_KIND_CUBIC_ARRAY, "TEST:fmt"),
    {},
};
const binary_op_entry binary_rows[] = {
    ODD_BINARY(b_format_add, 110),
    {},
};
const function_entry function_rows[] = {
    ODD_FUNCTION(b_format_probe, "probe2(scalar)"),
    ODD_FUNCTION(b_format_probe, "scalar probe(scalar)"),
    ODD_FUNCTION(b_format_probe, "matrix \"TEST:fmt\" shaped(matrix \"TEST:fmt\", matrix)"),
    {},
};
const function_entry procedure_rows[] = {
    ODD_FUNCTION(b_format_proc, "scalar notproc(scalar)"),
    ODD_FUNCTION(b_format_proc, "proc(matrix in, vector inout, scalar out)"),
    {},
};
} // namespace

ODD_EXPORT void init_b_format(void)
{
    static const format_proc_table slots = {};
    velm_register_format("TEST:fmt", &slots);
    velm_register_module("b_format", unary_rows, binary_rows, function_rows, procedure_rows);
}
