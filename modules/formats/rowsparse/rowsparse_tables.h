// The module's operator, function and procedure tables.
#pragma once

#include "velm/crs_record.h"
#include "velm/velm.h"

namespace rowsparse {

const unary_op_entry *unary_op_table();
const binary_op_entry *binary_op_table();
const function_entry *function_table();
const function_entry *procedure_table();

} // namespace rowsparse
