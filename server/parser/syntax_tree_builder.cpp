// Building the syntax tree from the grammar's actions.
#include "parser/syntax_tree_builder.h"

#include <cstdlib>
#include <cstring>

#include "velm/object_header.h"

namespace {

// Allocates the nodes of the syntax tree and links them as the grammar reduces its input. The make
// functions take over the expressions, subscripts and lists passed to them: these end up in the
// new node, or are freed when it cannot be allocated, and null is returned. Names are copied, so
// the caller keeps its strings. An allocation failure goes through report_out_of_memory, which
// marks the parse as failed, so a tree with null or missing parts is discarded by parse_program.
template <typename Record> Record *allocate_record(int32_t kind)
{
    // Zeroed memory makes unfilled pointers null and counts 0, which the free functions accept.
    auto *r = static_cast<Record *>(std::calloc(1, sizeof(Record)));
    if (r == nullptr)
        report_out_of_memory();
    else
        r->kind = kind;
    return r;
}

// Names reach us from the scanner, which refuses anything longer than 62
// characters; the bounded copy keeps the record sound regardless.
void copy_name(char (&destination)[VELM_NAME_SIZE], const char *source)
{
    std::size_t length = strnlen(source, VELM_NAME_SIZE - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

// Takes void so that different record types can be passed; this relies on kind being their first
// field. Null stays null.
expression *as_expression(void *record)
{
    return static_cast<expression *>(record);
}

// Grows items by one slot and stores item there; on failure item is freed.
bool push_expression(expression **&items, int32_t &count, expression *item)
{
    // With null items, realloc acts as a first allocation. The result is kept apart from items, so
    // a failure leaves the existing array reachable.
    auto *grown = static_cast<expression **>(
        std::realloc(items, (static_cast<std::size_t>(count) + 1) * sizeof(expression *)));
    if (grown == nullptr) {
        report_out_of_memory();
        free_expression(item);
        return false;
    }
    items = grown;
    items[count++] = item;
    return true;
}

// A constant of the precision whose value store() sets.
template <typename Store> expression *make_constant(int32_t precision, Store store)
{
    auto *c = allocate_record<constant_expression>(EXPR_CONSTANT);
    if (c != nullptr) {
        c->precision = precision;
        // The union type has no name, so the callers' lambdas take it as auto and set the member
        // that matches the precision.
        store(c->value);
    }
    return as_expression(c);
}

} // namespace

extern "C" expression *make_int_constant(int32_t value)
{
    return make_constant(VELM_PREC_INT, [=](auto &v) { v.i = value; });
}

extern "C" expression *make_long_constant(int64_t value)
{
    return make_constant(VELM_PREC_LONG, [=](auto &v) { v.l = value; });
}

extern "C" expression *make_float_constant(float value)
{
    return make_constant(VELM_PREC_FLOAT, [=](auto &v) { v.f = value; });
}

extern "C" expression *make_double_constant(double value)
{
    return make_constant(VELM_PREC_DOUBLE, [=](auto &v) { v.d = value; });
}

extern "C" expression *make_name(const char *name)
{
    auto *n = allocate_record<name_expression>(EXPR_NAME);
    if (n != nullptr) copy_name(n->name, name);
    return as_expression(n);
}

// The operand may be null after an earlier failure; the node is still built, as the parse is
// already marked as failed.
extern "C" expression *make_unary(int32_t op, expression *operand)
{
    auto *u = allocate_record<unary_expression>(EXPR_UNARY);
    if (u == nullptr) {
        free_expression(operand);
        return nullptr;
    }
    u->op = op;
    u->operand = operand;
    return as_expression(u);
}

extern "C" expression *make_binary(int32_t op, expression *left, expression *right)
{
    auto *b = allocate_record<binary_expression>(EXPR_BINARY);
    if (b == nullptr) {
        free_expression(left);
        free_expression(right);
        return nullptr;
    }
    b->op = op;
    b->left = left;
    b->right = right;
    return as_expression(b);
}

extern "C" expression *make_range(expression *start, expression *end)
{
    auto *r = allocate_record<range_expression>(EXPR_RANGE);
    if (r == nullptr) {
        free_expression(start);
        free_expression(end);
        return nullptr;
    }
    r->start = start;
    r->end = end;
    return as_expression(r);
}

extern "C" expression *make_subscripted(expression *base, subscript *sub)
{
    auto *s = allocate_record<subscripted_expression>(EXPR_SUBSCRIPTED);
    if (s == nullptr) {
        free_expression(base);
        free_subscript(sub);
        return nullptr;
    }
    s->base = base;
    s->sub = sub;
    return as_expression(s);
}

extern "C" expression *make_call(const char *name, expression_list *args)
{
    auto *c = allocate_record<call_expression>(EXPR_FUNCTION_CALL);
    if (c == nullptr) {
        free_expression_list(args);
        return nullptr;
    }
    copy_name(c->name, name);
    // Null args means a call without arguments and leaves args null and count 0. Otherwise the
    // item array moves into the call and just the list's own record is freed; free_expression_list
    // would destroy the items as well.
    if (args != nullptr) {
        c->args = args->items;
        c->count = args->count;
        std::free(args);
    }
    return as_expression(c);
}

// Builds one flat list from pairwise reductions: a and b give a new list [a, b], and extending
// that with c gives [a, b, c] instead of a list within a list. A left side of another list kind
// becomes the first item of a new list.
extern "C" expression *extend_list(int32_t kind, expression *left, expression *item)
{
    if (left != nullptr && left->kind == kind) {
        auto *l = reinterpret_cast<list_expression *>(left);
        // If growing fails, item has been freed and the shorter list is returned, so its earlier
        // items can still be released with the tree.
        push_expression(l->items, l->count, item);
        return left;
    }
    auto *l = allocate_record<list_expression>(kind);
    if (l == nullptr) {
        free_expression(left);
        free_expression(item);
        return nullptr;
    }
    // A failed push has already freed left, so item alone remains to be released. The list, then
    // empty, is still returned.
    if (push_expression(l->items, l->count, left))
        push_expression(l->items, l->count, item);
    else
        free_expression(item);
    return as_expression(l);
}

// A null list starts a new one, so the first argument needs no separate call. Callers must go on
// with the returned pointer.
extern "C" expression_list *append_expression(expression_list *list, expression *item)
{
    if (list == nullptr) {
        list = static_cast<expression_list *>(std::calloc(1, sizeof(expression_list)));
        if (list == nullptr) {
            report_out_of_memory();
            free_expression(item);
            return nullptr;
        }
    }
    push_expression(list->items, list->count, item);
    return list;
}

extern "C" void free_expression_list(expression_list *list)
{
    if (list == nullptr) return;
    for (int32_t i = 0; i < list->count; ++i) free_expression(list->items[i]);
    std::free(list->items);
    std::free(list);
}

// The count must be 1 to 3, as the record has three index slots. The expressions are taken over,
// while the array holding them stays with the caller.
extern "C" subscript *make_subscript(int32_t count, expression *const *index)
{
    auto *s = static_cast<subscript *>(std::calloc(1, sizeof(subscript)));
    if (s == nullptr) {
        report_out_of_memory();
        for (int32_t i = 0; i < count; ++i) free_expression(index[i]);
        return nullptr;
    }
    s->count = count;
    for (int32_t i = 0; i < count; ++i) s->index[i] = index[i];
    return s;
}

// A null sub means the whole target is assigned; free_subscript accepts it on the failure path
// too.
extern "C" statement *make_assign(int32_t op, const char *target, subscript *sub, expression *value)
{
    auto *a = allocate_record<assign_statement>(STMT_ASSIGN);
    if (a == nullptr) {
        free_subscript(sub);
        free_expression(value);
        return nullptr;
    }
    a->op = op;
    copy_name(a->target, target);
    a->sub = sub;
    a->value = value;
    return reinterpret_cast<statement *>(a);
}

extern "C" statement *make_proc_call(const char *name, expression_list *args)
{
    auto *c = allocate_record<proc_call_statement>(STMT_PROC_CALL);
    if (c == nullptr) {
        free_expression_list(args);
        return nullptr;
    }
    copy_name(c->name, name);
    // As in make_call, the items change owner and the emptied list record is freed.
    if (args != nullptr) {
        c->args = args->items;
        c->count = args->count;
        std::free(args);
    }
    return reinterpret_cast<statement *>(c);
}

extern "C" statement *make_prefer(const char *module)
{
    auto *p = allocate_record<prefer_statement>(STMT_PREFER);
    // There are no child nodes to release on failure; the null record is simply passed on, and
    // append_statement ignores it.
    if (p != nullptr) copy_name(p->module, module);
    return reinterpret_cast<statement *>(p);
}

extern "C" statement *make_rename(const char *old_name, const char *new_name)
{
    auto *r = allocate_record<rename_statement>(STMT_RENAME);
    if (r != nullptr) {
        copy_name(r->old_name, old_name);
        copy_name(r->new_name, new_name);
    }
    return reinterpret_cast<statement *>(r);
}
