/* Grammar of the signature language. The actions fill the record that
 * parse_signature is building. */
%define api.prefix {sig}
%expect 0

%code requires {
#include <stdint.h>
#include "parser/signature_parser.h"

/* A type as written: its kind and, for a matrix, its format name. */
typedef struct sig_type {
    int32_t kind;
    char format_name[64];
} sig_type;
}

%code {
#include <string.h>

#include "parser/signature_scanner.h"

/* Both stacks start with room for 200 entries and double up to 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static sig_type simple_type(int32_t kind)
{
    sig_type t;
    t.kind = kind;
    t.format_name[0] = '\0';
    return t;
}

static sig_type matrix_type(const char *format_name)
{
    sig_type t;
    t.kind = 16;
    strcpy(t.format_name, format_name);
    return t;
}
}

%union {
    char text[64];
    int32_t mode;
    sig_type type;
}

%token ROW COLUMN SCALAR VECTOR MATRIX
%token <mode> MODE
%token <text> IDENT STRING

%type <type> result_type parameter_type
%type <mode> mode

%%

signature
    : function_signature
    | procedure_signature
    ;

function_signature
    : result_type IDENT '(' parameter_list ')'
        {
            set_signature_result($1.kind, $1.format_name);
            set_signature_name($2);
        }
    ;

procedure_signature
    : IDENT '(' parameter_list ')'  { set_signature_name($1); }
    ;

parameter_list
    : %empty
    | parameters
    ;

parameters
    : parameter
    | parameters ',' parameter
    ;

parameter
    : parameter_type mode   { add_param($1.kind, $1.format_name, $2); }
    ;

mode
    : %empty                { $$ = VELM_MODE_IN; }
    | MODE
    ;

/* A vector result is a column vector; a vector parameter takes either. */
result_type
    : SCALAR                { $$ = simple_type(1); }
    | ROW VECTOR            { $$ = simple_type(8); }
    | COLUMN VECTOR         { $$ = simple_type(4); }
    | VECTOR                { $$ = simple_type(4); }
    | MATRIX                { $$ = matrix_type("dense"); }
    | MATRIX STRING         { $$ = matrix_type($2); }
    ;

parameter_type
    : SCALAR                { $$ = simple_type(1); }
    | ROW VECTOR            { $$ = simple_type(8); }
    | COLUMN VECTOR         { $$ = simple_type(4); }
    | VECTOR                { $$ = simple_type(12); }
    | MATRIX                { $$ = matrix_type("dense"); }
    | MATRIX STRING         { $$ = matrix_type($2); }
    ;
