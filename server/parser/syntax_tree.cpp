// Releasing the syntax tree. Every function accepts null and parts left null
// by an allocation failure during parsing.
#include "parser/syntax_tree_builder.h"

#include <cstdlib>

namespace {

// Releases a parsed program from the top down: free_program walks the statements, and these lead
// to subscripts and expressions, which recurse into their operands. Records share a leading kind
// field, which selects the type a generic pointer is cast to before its children are freed.
// Children go before the record that points to them.
void free_expression_array(expression **items, int32_t count)
{
    if (items == nullptr) return;
    for (int32_t i = 0; i < count; ++i) free_expression(items[i]);
    std::free(items);
}

} // namespace

extern "C" void free_statement(statement *s)
{
    if (s == nullptr) return;
    switch (s->kind) {
    case STMT_ASSIGN: {
        auto *a = reinterpret_cast<assign_statement *>(s);
        free_subscript(a->sub);
        free_expression(a->value);
        break;
    }
    case STMT_PROC_CALL: {
        auto *c = reinterpret_cast<proc_call_statement *>(s);
        free_expression_array(c->args, c->count);
        break;
    }
    // Prefer and rename statements keep their names inside the record, so there is nothing further
    // to free.
    default: break;
    }
    std::free(s);
}

extern "C" void free_subscript(subscript *s)
{
    if (s == nullptr) return;
    // The second bound is the size of the index array, so a larger count cannot lead past it.
    for (int32_t i = 0; i < s->count && i < 3; ++i) free_expression(s->index[i]);
    std::free(s);
}

extern "C" void free_expression(expression *e)
{
    if (e == nullptr) return;
    // An expression kind that owns other nodes needs its own case here; otherwise its record is
    // freed and its children leak. Constants and names own none and take the default.
    switch (e->kind) {
    case EXPR_LAYER_LIST:
    case EXPR_JOIN_LIST:
    case EXPR_STACK_LIST: {
        auto *l = reinterpret_cast<list_expression *>(e);
        free_expression_array(l->items, l->count);
        break;
    }
    case EXPR_SUBSCRIPTED: {
        auto *s = reinterpret_cast<subscripted_expression *>(e);
        free_expression(s->base);
        free_subscript(s->sub);
        break;
    }
    case EXPR_RANGE: {
        auto *r = reinterpret_cast<range_expression *>(e);
        free_expression(r->start);
        free_expression(r->end);
        break;
    }
    case EXPR_UNARY: free_expression(reinterpret_cast<unary_expression *>(e)->operand); break;
    case EXPR_BINARY: {
        auto *b = reinterpret_cast<binary_expression *>(e);
        free_expression(b->left);
        free_expression(b->right);
        break;
    }
    case EXPR_FUNCTION_CALL: {
        auto *c = reinterpret_cast<call_expression *>(e);
        free_expression_array(c->args, c->count);
        break;
    }
    default: break;
    }
    std::free(e);
}

extern "C" void free_program(program *p)
{
    if (p == nullptr) return;
    // The array is still null when parsing stopped before a statement was appended.
    if (p->statements != nullptr) {
        for (int32_t i = 0; i < p->count; ++i) free_statement(p->statements[i]);
        std::free(p->statements);
    }
    std::free(p->text);
    std::free(p);
}
