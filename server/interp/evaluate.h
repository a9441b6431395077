// Evaluation of expressions into values, and of subscripts into index lists.
#pragma once

#include "interp/value.h"
#include "parser/syntax_tree.h"

namespace velm {

// A new value, or null after the failure has been reported.
value *evaluate_expression(const expression *e);

// An array of count values (the caller frees it with value_list_free), or
// null when one fails; the values made before it are released.
value **evaluate_expression_list(expression *const *expressions, int count);

// One index list per index expression (0-based); 0, or -1 after a failure
// (the lists made so far are released).
int evaluate_subscript(const subscript *sub, clist **lists);

// One index list from an index expression, or null.
clist *evaluate_subscript_1(const expression *e);

} // namespace velm
