// The interpreter's entry point used by the request loop.
#pragma once

#include "parser/syntax_tree.h"

extern "C" {
// 0 on success, -1 when the statement failed (already reported).
int execute_statement(statement *s);
}
