/*
 * Turns a parsed program or a single expression into one line of text, with operators written in
 * prefix form and calls and subscripts in their usual notation. The two public functions at the
 * end create the string, and the helpers append to it by reference while they walk the tree
 * recursively. The kind field of each record selects the cast and the layout. Null expressions and
 * unknown kinds or codes are printed as visible marks, so a damaged tree still gives a text to
 * look at.
 */
#include "tree_printer.h"

#include <charconv>
#include <string_view>

#include "velm/object_header.h"

namespace {

// Declared early because the subscript and form helpers call it for their items, and it calls them
// in turn.
void print(std::string &out, const expression *e);

void print_subscript(std::string &out, const subscript *s)
{
    if (s == nullptr) {
        out += "[null]";
        return;
    }
    out += '[';
    for (int32_t i = 0; i < s->count; ++i) {
        if (i > 0) out += ',';
        print(out, s->index[i]);
    }
    out += ']';
}

template <typename Real> void print_real(std::string &out, Real value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the length has to come from the returned pointer.
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    out += text;
    // Keeps reals apart from integers: 3 becomes "3.0", while "2.5" and "1e+30" stay as they are.
    // The letters "i" and "n" catch "inf" and "nan", which would otherwise become "inf.0".
    if (text.find_first_of(".ein") == std::string_view::npos) out += ".0";
}

void print_constant(std::string &out, const constant_expression &c)
{
    // The precision says which member of value holds the number. The suffix keeps it visible: 2
    // prints as "2", "2L", "2.0f" or "2.0" depending on its type.
    switch (c.precision) {
    case VELM_PREC_INT: out += std::to_string(c.value.i); break;
    case VELM_PREC_LONG:
        out += std::to_string(c.value.l);
        out += 'L';
        break;
    case VELM_PREC_FLOAT:
        print_real(out, c.value.f);
        out += 'f';
        break;
    case VELM_PREC_DOUBLE: print_real(out, c.value.d); break;
    default:
        out += "<precision ";
        out += std::to_string(c.precision);
        out += '>';
    }
}

std::string_view unary_name(int32_t op)
{
    switch (op) {
    case 1: return "neg";
    case 2: return "conj";
    case 3: return "tr";
    case 4: return "ctr";
    default: return "?";
    }
}

// These codes have to match those the parser stores in the tree; a shifted code would print a
// valid-looking but wrong operator.
std::string_view binary_name(int32_t op)
{
    switch (op) {
    case 10: return "+";
    case 11: return "-";
    case 12: return "*";
    case 13: return "*@";
    case 14: return "/";
    case 15: return "/@";
    case 16: return "%";
    case 17: return "\\";
    default: return "?";
    }
}

std::string_view assign_name(int32_t op)
{
    // The code is used as the index, so the order of the names must follow the assignment codes,
    // from plain "=" at 0 to "%=" at 7.
    static constexpr std::string_view names[] = {"=", "+=", "-=", "*=", "*@=", "/=", "/@=", "%="};
    return op >= 0 && op < 8 ? names[op] : "?";
}

std::string_view list_opening(int32_t kind)
{
    // The mark after the brace tells the three list kinds apart: a stack list of a and b prints as
    // "{, a b}", a join list as "{; a b}".
    return kind == EXPR_STACK_LIST ? "{," : kind == EXPR_JOIN_LIST ? "{;" : "{;;";
}

// "(head a b ...)" over an array of expressions.
void print_form(std::string &out, std::string_view head, expression *const *items, int32_t count)
{
    out += '(';
    out += head;
    for (int32_t i = 0; i < count; ++i) {
        out += ' ';
        print(out, items[i]);
    }
    out += ')';
}

void print(std::string &out, const expression *e)
{
    if (e == nullptr) {
        out += "<null>";
        return;
    }
    switch (e->kind) {
    case EXPR_CONSTANT:
        print_constant(out, *reinterpret_cast<const constant_expression *>(e));
        break;
    case EXPR_NAME: out += reinterpret_cast<const name_expression *>(e)->name; break;
    case EXPR_LAYER_LIST:
    case EXPR_JOIN_LIST:
    case EXPR_STACK_LIST: {
        auto &l = *reinterpret_cast<const list_expression *>(e);
        out += list_opening(l.kind);
        for (int32_t i = 0; i < l.count; ++i) {
            out += ' ';
            print(out, l.items[i]);
        }
        out += '}';
        break;
    }
    case EXPR_SUBSCRIPTED: {
        auto &s = *reinterpret_cast<const subscripted_expression *>(e);
        print(out, s.base);
        print_subscript(out, s.sub);
        break;
    }
    case EXPR_RANGE: {
        auto &r = *reinterpret_cast<const range_expression *>(e);
        // The two bounds are separate fields, so they are copied into an array that print_form can
        // walk. Start 1 and end n give "(: 1 n)".
        expression *const bounds[] = {r.start, r.end};
        print_form(out, ":", bounds, 2);
        break;
    }
    case EXPR_UNARY: {
        auto &u = *reinterpret_cast<const unary_expression *>(e);
        // The address of the single operand serves as an array of one item, which is why the count
        // is 1.
        print_form(out, unary_name(u.op), &u.operand, 1);
        break;
    }
    case EXPR_BINARY: {
        auto &b = *reinterpret_cast<const binary_expression *>(e);
        // Left goes before right, so the order of operands shows in the text. Nested forms keep
        // their own parentheses, which makes the grouping explicit: "(- (- a b) c)".
        expression *const operands[] = {b.left, b.right};
        print_form(out, binary_name(b.op), operands, 2);
        break;
    }
    case EXPR_FUNCTION_CALL: {
        auto &c = *reinterpret_cast<const call_expression *>(e);
        // Calls put the name before the parenthesis and use commas, so f(a,b) can't be mistaken
        // for an operator form.
        out += c.name;
        out += '(';
        for (int32_t i = 0; i < c.count; ++i) {
            if (i > 0) out += ',';
            print(out, c.args[i]);
        }
        out += ')';
        break;
    }
    default:
        out += "<expression ";
        out += std::to_string(e->kind);
        out += '>';
    }
}

void print_statement(std::string &out, const statement *s)
{
    // Unlike print, this reads the kind at once, so the statement must not be null.
    switch (s->kind) {
    case STMT_ASSIGN: {
        auto &a = *reinterpret_cast<const assign_statement *>(s);
        out += '(';
        out += assign_name(a.op);
        out += ' ';
        out += a.target;
        // Tested here because print_subscript writes "[null]" for a null pointer, which would mark
        // each plain assignment. So "x = a" gives "(= x a)".
        if (a.sub != nullptr) print_subscript(out, a.sub);
        out += ' ';
        print(out, a.value);
        out += ')';
        break;
    }
    case STMT_PROC_CALL: {
        auto &c = *reinterpret_cast<const proc_call_statement *>(s);
        // The word "proc" sets a procedure call apart from a function call: f(a, b) as a statement
        // prints as "(proc f a b)".
        std::string head = "proc ";
        head += c.name;
        print_form(out, head, c.args, c.count);
        break;
    }
    case STMT_PREFER:
        out += "(prefer ";
        out += reinterpret_cast<const prefer_statement *>(s)->module;
        out += ')';
        break;
    case STMT_RENAME: {
        auto &r = *reinterpret_cast<const rename_statement *>(s);
        out += "(rename ";
        out += r.old_name;
        out += ' ';
        out += r.new_name;
        out += ')';
        break;
    }
    default:
        out += "<statement ";
        out += std::to_string(s->kind);
        out += '>';
    }
}

} // namespace

std::string print_expression(const expression *e)
{
    std::string out;
    print(out, e);
    return out;
}

// Statements are joined with "; " and none is added at the end, so an empty program gives an empty
// string.
std::string print_program(const program &p)
{
    std::string out;
    for (int32_t i = 0; i < p.count; ++i) {
        if (i > 0) out += "; ";
        print_statement(out, p.statements[i]);
    }
    return out;
}
