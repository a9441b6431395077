// Names longer than the registry's fields: a format name of 100 characters,
// a row naming a format of 300 characters, a symbol field without its NUL
// and a signature text of 1024 characters without its NUL.
#include <cstring>
#include <string>

#include "odd_module.h"

ODD_ENTRY(longnames_negate, 1, 7)

ODD_EXPORT void init_longnames(void)
{
    static const format_proc_table slots = {};
    static const std::string format_name(100, 'F');
    static const std::string row_format(300, 'F');
    velm_register_format(format_name.c_str(), &slots);

    static unary_op_entry unary_rows[2] = {};
    unary_rows[0] = {longnames_negate,   "", 130, VELM_PREC_ALL, VELM_KIND_MATRIX,
                     row_format.c_str(), 1,  0};
    memset(unary_rows[0].symbol, 'x', sizeof unary_rows[0].symbol);

    static function_entry function_rows[2] = {};
    function_rows[0].fn = longnames_negate;
    strcpy(function_rows[0].symbol, "longnames_negate");
    memset(function_rows[0].signature_text, 'y', sizeof function_rows[0].signature_text);
    velm_register_module("longnames", unary_rows, nullptr, function_rows, nullptr);
}
