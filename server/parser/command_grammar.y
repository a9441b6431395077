/* Grammar of the command language. The actions build the syntax tree and
 * append each completed statement to the program under construction. */
%define api.prefix {cmd}
%expect 0

%code requires {
#include <stdint.h>
#include "parser/syntax_tree_builder.h"
}

%{
#include <stddef.h>

#include "parser/command_scanner.h"
#include "velm/velm.h"

/* Both stacks start with room for 200 entries and double up to 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000
%}

%union {
    char name[VELM_NAME_SIZE];
    int32_t int_value;
    int64_t long_value;
    float float_value;
    double double_value;
    int32_t op;
    expression *expr;
    subscript *sub;
    expression_list *list;
}

%token TRANSPOSE CONJ CONJ_TRANSPOSE SOLVE
%token ELEM_DIV_ASSIGN ELEM_DIV DIV_ASSIGN DIV SUB_ASSIGN MINUS ADD_ASSIGN PLUS
%token ELEM_MUL_ASSIGN ELEM_MUL MUL_ASSIGN MUL MOD_ASSIGN MOD ASSIGN
%token LAYER_SEP PREFER RENAME OTHER
%token <name> NAME
%token <int_value> INT_LITERAL
%token <long_value> LONG_LITERAL
%token <float_value> FLOAT_LITERAL
%token <double_value> DOUBLE_LITERAL

%type <op> assign_op
%type <list> args
%type <sub> subscript
%type <expr> index lower upper expr term eterm ldiv unary postfix primary
%type <expr> layer_list join_list stack_list elem

%destructor { free_expression($$); } <expr>
%destructor { free_subscript($$); } <sub>
%destructor { free_expression_list($$); } <list>

%%

program
    : statement
    | program ';' statement
    ;

statement
    : %empty
    | proc_call
    | prefer_statement
    | rename_statement
    | assignment
    | error
    ;

proc_call
    : NAME '(' ')'          { append_statement(make_proc_call($1, NULL)); }
    | NAME '(' args ')'     { append_statement(make_proc_call($1, $3)); }
    ;

args
    : expr                  { $$ = append_expression(NULL, $1); }
    | args ',' expr         { $$ = append_expression($1, $3); }
    ;

prefer_statement
    : PREFER NAME           { append_statement(make_prefer($2)); }
    ;

rename_statement
    : RENAME NAME NAME      { append_statement(make_rename($2, $3)); }
    ;

assignment
    : NAME assign_op expr   { append_statement(make_assign($2, $1, NULL, $3)); }
    | NAME subscript assign_op expr
                            { append_statement(make_assign($3, $1, $2, $4)); }
    ;

assign_op
    : ASSIGN                { $$ = ASSIGN_PLAIN; }
    | ADD_ASSIGN            { $$ = ASSIGN_ADD; }
    | SUB_ASSIGN            { $$ = ASSIGN_SUB; }
    | MUL_ASSIGN            { $$ = ASSIGN_MUL; }
    | ELEM_MUL_ASSIGN       { $$ = ASSIGN_ELEM_MUL; }
    | DIV_ASSIGN            { $$ = ASSIGN_DIV; }
    | ELEM_DIV_ASSIGN       { $$ = ASSIGN_ELEM_DIV; }
    | MOD_ASSIGN            { $$ = ASSIGN_MOD; }
    ;

subscript
    : '[' index ']'
        {
            expression *index[1] = {$2};
            $$ = make_subscript(1, index);
        }
    | '[' index ',' index ']'
        {
            expression *index[2] = {$2, $4};
            $$ = make_subscript(2, index);
        }
    | '[' index ',' index ',' index ']'
        {
            expression *index[3] = {$2, $4, $6};
            $$ = make_subscript(3, index);
        }
    ;

/* An omitted bound is the int -1, which the interpreter reads as open. */
index
    : expr
    | lower ':' upper       { $$ = make_range($1, $3); }
    ;

lower
    : expr
    | %empty                { $$ = make_int_constant(-1); }
    ;

upper
    : expr
    | %empty                { $$ = make_int_constant(-1); }
    ;

expr
    : term
    | expr PLUS term        { $$ = make_binary(VELM_OP_ADD, $1, $3); }
    | expr MINUS term       { $$ = make_binary(VELM_OP_SUB, $1, $3); }
    ;

term
    : eterm
    | term MUL eterm        { $$ = make_binary(VELM_OP_MUL, $1, $3); }
    | term DIV eterm        { $$ = make_binary(VELM_OP_DIV, $1, $3); }
    | term MOD eterm        { $$ = make_binary(VELM_OP_MOD, $1, $3); }
    ;

eterm
    : ldiv
    | eterm ELEM_MUL unary  { $$ = make_binary(VELM_OP_ELEM_MUL, $1, $3); }
    | eterm ELEM_DIV unary  { $$ = make_binary(VELM_OP_ELEM_DIV, $1, $3); }
    ;

ldiv
    : unary
    | unary SOLVE ldiv      { $$ = make_binary(VELM_OP_SOLVE, $1, $3); }
    ;

unary
    : postfix
    | PLUS unary            { $$ = $2; }
    | MINUS unary           { $$ = make_unary(VELM_OP_NEGATE, $2); }
    ;

postfix
    : primary
    | postfix CONJ_TRANSPOSE { $$ = make_unary(VELM_OP_CONJUGATE_TRANSPOSE, $1); }
    | postfix CONJ          { $$ = make_unary(VELM_OP_CONJUGATE, $1); }
    | postfix TRANSPOSE     { $$ = make_unary(VELM_OP_TRANSPOSE, $1); }
    | postfix subscript     { $$ = make_subscripted($1, $2); }
    ;

primary
    : NAME '(' ')'          { $$ = make_call($1, NULL); }
    | NAME '(' args ')'     { $$ = make_call($1, $3); }
    | NAME                  { $$ = make_name($1); }
    | INT_LITERAL           { $$ = make_int_constant($1); }
    | LONG_LITERAL          { $$ = make_long_constant($1); }
    | FLOAT_LITERAL         { $$ = make_float_constant($1); }
    | DOUBLE_LITERAL        { $$ = make_double_constant($1); }
    | '{' layer_list '}'    { $$ = $2; }
    | '(' expr ')'          { $$ = $2; }
    ;

layer_list
    : join_list
    | layer_list LAYER_SEP join_list { $$ = extend_list(EXPR_LAYER_LIST, $1, $3); }
    ;

join_list
    : stack_list
    | join_list ';' stack_list { $$ = extend_list(EXPR_JOIN_LIST, $1, $3); }
    ;

stack_list
    : elem
    | stack_list ',' elem   { $$ = extend_list(EXPR_STACK_LIST, $1, $3); }
    ;

elem
    : expr
    | expr ':' expr         { $$ = make_range($1, $3); }
    ;
