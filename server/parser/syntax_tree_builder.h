/* Constructors for the syntax tree, used by the command grammar's actions.
 * Every constructor takes ownership of the subtrees it is given (null ones
 * included, which only appear after an allocation failure) and returns null
 * only when it could not allocate; it has then called report_out_of_memory
 * and released what it was given. */
#ifndef VELM_SYNTAX_TREE_BUILDER_H
#define VELM_SYNTAX_TREE_BUILDER_H

#include "parser/syntax_tree.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A growing array of expressions: arguments of a call. */
typedef struct expression_list {
    expression **items;
    int32_t count;
} expression_list;

expression *make_int_constant(int32_t value);
expression *make_long_constant(int64_t value);
expression *make_float_constant(float value);
expression *make_double_constant(double value);
expression *make_name(const char *name);
expression *make_unary(int32_t op, expression *operand);
expression *make_binary(int32_t op, expression *left, expression *right);
expression *make_range(expression *start, expression *end);
expression *make_subscripted(expression *base, subscript *sub);
expression *make_call(const char *name, expression_list *args);
/* The brace-list separators: appends item to left when left already is a
 * list of this kind, else makes a new list of the two. */
expression *extend_list(int32_t kind, expression *left, expression *item);

/* list null starts a new list. */
expression_list *append_expression(expression_list *list, expression *item);
void free_expression_list(expression_list *list);

/* count is 1 to 3; index holds count expressions. */
subscript *make_subscript(int32_t count, expression *const *index);

statement *make_assign(int32_t op, const char *target, subscript *sub, expression *value);
statement *make_proc_call(const char *name, expression_list *args);
statement *make_prefer(const char *module);
statement *make_rename(const char *old_name, const char *new_name);
void free_statement(statement *s);

/* Defined by the program parser. */
void append_statement(statement *s);
void cmderror(const char *message);
/* "memory exhausted", reported once per parse. */
void report_out_of_memory(void);

#ifdef __cplusplus
}
#endif

#endif
