/* Syntax tree of the command language, built by parse_program and executed
 * by the interpreter. Every record is malloc'd and owned by its program. */
#ifndef VELM_SYNTAX_TREE_H
#define VELM_SYNTAX_TREE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VELM_NAME_SIZE 64

enum statement_kind { STMT_ASSIGN = 1, STMT_PROC_CALL = 2, STMT_PREFER = 3, STMT_RENAME = 4 };

/* assignment operator codes: "=", "+=", "-=", "*=", "*@=", "/=", "/@=", "%=" */
enum assign_op {
    ASSIGN_PLAIN = 0,
    ASSIGN_ADD = 1,
    ASSIGN_SUB = 2,
    ASSIGN_MUL = 3,
    ASSIGN_ELEM_MUL = 4,
    ASSIGN_DIV = 5,
    ASSIGN_ELEM_DIV = 6,
    ASSIGN_MOD = 7
};

enum expression_kind {
    EXPR_CONSTANT = 1,
    EXPR_NAME = 2,
    EXPR_LAYER_LIST = 3,
    EXPR_JOIN_LIST = 4,
    EXPR_STACK_LIST = 5,
    EXPR_SUBSCRIPTED = 6,
    EXPR_RANGE = 7,
    EXPR_UNARY = 8,
    EXPR_BINARY = 9,
    EXPR_FUNCTION_CALL = 10
};

struct expression;

typedef struct subscript {
    struct expression *index[3];
    int32_t count; /* 1 to 3 */
} subscript;

typedef struct expression {
    int32_t kind;
} expression;

typedef struct constant_expression {
    int32_t kind;      /* EXPR_CONSTANT */
    int32_t precision; /* 1 float, 2 double, 16 int, 32 long */
    union {
        float f;
        double d;
        int32_t i;
        int64_t l;
    } value;
} constant_expression;

typedef struct name_expression {
    int32_t kind; /* EXPR_NAME */
    char name[VELM_NAME_SIZE];
} name_expression;

typedef struct list_expression {
    int32_t kind; /* EXPR_LAYER_LIST, EXPR_JOIN_LIST or EXPR_STACK_LIST */
    expression **items;
    int32_t count; /* at least 2 */
} list_expression;

typedef struct subscripted_expression {
    int32_t kind; /* EXPR_SUBSCRIPTED */
    expression *base;
    subscript *sub;
} subscripted_expression;

typedef struct range_expression {
    int32_t kind; /* EXPR_RANGE */
    expression *start;
    expression *end;
} range_expression;

typedef struct unary_expression {
    int32_t kind; /* EXPR_UNARY */
    int32_t op;   /* 1 negate, 2 conjugate, 3 transpose, 4 conjugate transpose */
    expression *operand;
} unary_expression;

typedef struct binary_expression {
    int32_t kind; /* EXPR_BINARY */
    int32_t op;   /* 10 to 17 */
    expression *left;
    expression *right;
} binary_expression;

typedef struct call_expression {
    int32_t kind; /* EXPR_FUNCTION_CALL */
    char name[VELM_NAME_SIZE];
    expression **args; /* null when there are none */
    int32_t count;
} call_expression;

typedef struct statement {
    int32_t kind;
} statement;

typedef struct assign_statement {
    int32_t kind; /* STMT_ASSIGN */
    int32_t op;   /* enum assign_op */
    char target[VELM_NAME_SIZE];
    subscript *sub; /* null without a subscript */
    expression *value;
} assign_statement;

typedef struct proc_call_statement {
    int32_t kind; /* STMT_PROC_CALL */
    char name[VELM_NAME_SIZE];
    expression **args;
    int32_t count;
} proc_call_statement;

typedef struct prefer_statement {
    int32_t kind; /* STMT_PREFER */
    char module[VELM_NAME_SIZE];
} prefer_statement;

typedef struct rename_statement {
    int32_t kind; /* STMT_RENAME */
    char old_name[VELM_NAME_SIZE];
    char new_name[VELM_NAME_SIZE];
} rename_statement;

typedef struct program {
    char *text; /* private copy of the source text */
    statement **statements;
    int32_t count;
} program;

/* Parses one request's text; null after any error (reported on stderr). */
program *parse_program(const char *text);
void free_program(program *p);
void free_expression(expression *e);
void free_subscript(subscript *s);

#ifdef __cplusplus
}
#endif

#endif
