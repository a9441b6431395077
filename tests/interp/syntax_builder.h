// Builds syntax trees by hand for in-process interpreter tests: every node
// lives in the builder and is released with it.
#pragma once

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "parser/syntax_tree.h"

namespace interptest {

// Allocates zeroed syntax tree nodes, fills in their fields and returns them as plain expression
// or statement pointers. Each public call goes through make, which records the block in nodes_, so
// callers must not free a node or use it after the builder is gone. Parents store bare pointers to
// their children, and strings are copied into the nodes.
class syntax_builder {
public:
    expression *i32(int32_t v)
    {
        auto *c = make<constant_expression>(EXPR_CONSTANT);
        c->precision = VELM_PREC_INT;
        c->value.i = v;
        return as_expr(c);
    }
    expression *i64(int64_t v)
    {
        auto *c = make<constant_expression>(EXPR_CONSTANT);
        c->precision = VELM_PREC_LONG;
        c->value.l = v;
        return as_expr(c);
    }
    expression *f32(float v)
    {
        auto *c = make<constant_expression>(EXPR_CONSTANT);
        c->precision = VELM_PREC_FLOAT;
        c->value.f = v;
        return as_expr(c);
    }
    expression *f64(double v)
    {
        auto *c = make<constant_expression>(EXPR_CONSTANT);
        c->precision = VELM_PREC_DOUBLE;
        c->value.d = v;
        return as_expr(c);
    }
    expression *name(const char *n)
    {
        auto *e = make<name_expression>(EXPR_NAME);
        // Copies at most size - 1 characters. The last byte stays zero from calloc, so the name is
        // terminated, and a longer one is cut.
        strncpy(e->name, n, sizeof e->name - 1);
        return as_expr(e);
    }
    expression *binary(int op, expression *l, expression *r)
    {
        auto *e = make<binary_expression>(EXPR_BINARY);
        e->op = op;
        e->left = l;
        e->right = r;
        return as_expr(e);
    }
    expression *unary(int op, expression *operand)
    {
        auto *e = make<unary_expression>(EXPR_UNARY);
        e->op = op;
        e->operand = operand;
        return as_expr(e);
    }
    expression *range(expression *start, expression *end)
    {
        auto *e = make<range_expression>(EXPR_RANGE);
        e->start = start;
        e->end = end;
        return as_expr(e);
    }
    subscript *sub(std::initializer_list<expression *> indices)
    {
        // A subscript has no kind to set. The 0 that make writes leaves the zeroed block
        // unchanged, so count starts at 0.
        auto *s = make<subscript>(0);
        // There is no bounds check, so the list must fit into the index array.
        for (expression *e : indices) s->index[s->count++] = e;
        return s;
    }
    expression *subscripted(expression *base, std::initializer_list<expression *> indices)
    {
        auto *e = make<subscripted_expression>(EXPR_SUBSCRIPTED);
        e->base = base;
        e->sub = sub(indices);
        return as_expr(e);
    }
    expression *list(int kind, std::initializer_list<expression *> items)
    {
        auto *e = make<list_expression>(kind);
        // The items are copied because the storage of an initializer list does not outlive the
        // call expression.
        e->items = array(items);
        e->count = int32_t(items.size());
        return as_expr(e);
    }
    // A null s assigns the whole variable; otherwise the value goes to the selected elements.
    statement *assign(const char *target, expression *value, int op = ASSIGN_PLAIN,
                      subscript *s = nullptr)
    {
        auto *st = make<assign_statement>(STMT_ASSIGN);
        st->op = op;
        strncpy(st->target, target, sizeof st->target - 1);
        st->sub = s;
        st->value = value;
        return as_stmt(st);
    }
    statement *rename(const char *from, const char *to)
    {
        auto *st = make<rename_statement>(STMT_RENAME);
        strncpy(st->old_name, from, sizeof st->old_name - 1);
        strncpy(st->new_name, to, sizeof st->new_name - 1);
        return as_stmt(st);
    }
    statement *prefer(const char *module)
    {
        auto *st = make<prefer_statement>(STMT_PREFER);
        strncpy(st->module, module, sizeof st->module - 1);
        return as_stmt(st);
    }

private:
    struct free_deleter {
        // The blocks come from calloc, so they are released with free and no destructor runs. Node
        // types must not own anything themselves.
        void operator()(void *p) const { free(p); }
    };

    // T must begin with its int32_t kind, since the tag is written through the start of the block.
    template <class T> T *make(int32_t kind)
    {
        auto *p = static_cast<T *>(calloc(1, sizeof(T)));
        nodes_.emplace_back(p);
        *reinterpret_cast<int32_t *>(p) = kind;
        return p;
    }
    expression **array(std::initializer_list<expression *> items)
    {
        // The extra slot leaves a null after the last item and keeps the size above zero for an
        // empty list.
        auto **a = static_cast<expression **>(calloc(items.size() + 1, sizeof(expression *)));
        nodes_.emplace_back(a);
        size_t k = 0;
        for (expression *e : items) a[k++] = e;
        return a;
    }
    // Changes the pointer type without checking it; the interpreter has to find the real node type
    // from the leading kind.
    template <class T> expression *as_expr(T *p) { return reinterpret_cast<expression *>(p); }
    template <class T> statement *as_stmt(T *p) { return reinterpret_cast<statement *>(p); }

    // Holds each block once, so an expression used under several parents is still freed a single
    // time, and the order of release does not matter.
    std::vector<std::unique_ptr<void, free_deleter>> nodes_;
};

} // namespace interptest
