// Table rows of the module; each table ends at a row without entry point.
#include "rowsparse_tables.h"

namespace rowsparse {

namespace {

const unary_op_entry unary_rows[] = {
    {nullptr, "", 0, 0, 0, nullptr, 0, 0},
};

const binary_op_entry binary_rows[] = {
    {nullptr, "", 0, 0, 0, nullptr, 0, nullptr, 0, 0},
};

const function_entry function_rows[] = {
    {nullptr, "", "", 0, {}},
};

const function_entry procedure_rows[] = {
    {nullptr, "", "", 0, {}},
};

} // namespace

const unary_op_entry *unary_op_table() { return unary_rows; }
const binary_op_entry *binary_op_table() { return binary_rows; }
const function_entry *function_table() { return function_rows; }
const function_entry *procedure_table() { return procedure_rows; }

} // namespace rowsparse
