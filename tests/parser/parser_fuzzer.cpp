// libFuzzer target: any text up to a request's length gives a sound program
// or a refusal, and any text gives a sound signature record or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "parser/signature_parser.h"
#include "parser/syntax_tree.h"

namespace {

constexpr std::size_t max_request_text = 4096;

// A trap stops the process whether or not NDEBUG is defined, which assert would not, and libFuzzer
// reports it as a crash with the input that led to it.
void require(bool condition)
{
    if (!condition) __builtin_trap();
}

void check_name(const char (&name)[VELM_NAME_SIZE])
{
    // The bounded length keeps an unterminated name from being read past its array; it then gives
    // VELM_NAME_SIZE and fails the next line.
    std::size_t length = strnlen(name, VELM_NAME_SIZE);
    // The longest name let through has VELM_NAME_SIZE - 2 characters. An empty one passes, so
    // callers that need a name test for that themselves.
    require(length < VELM_NAME_SIZE - 1);
}

// Declared early because items and subscripts hold expressions, which in turn hold items and
// subscripts.
void check_expression(const expression *e);

void check_items(expression *const *items, int32_t count, bool may_be_empty)
{
    require(count >= 0);
    require(may_be_empty || count > 0);
    // An empty array must be a null pointer and a filled one must not, so either field can be used
    // to test for emptiness.
    require((count == 0) == (items == nullptr));
    for (int32_t i = 0; i < count; ++i) check_expression(items[i]);
}

void check_subscript(const subscript *s)
{
    require(s != nullptr && s->count >= 1 && s->count <= 3);
    for (int32_t i = 0; i < s->count; ++i) check_expression(s->index[i]);
}

void check_expression(const expression *e)
{
    require(e != nullptr);
    // The kind decides which record the pointer is cast to, so a wrong kind would make the checks
    // below read the wrong fields.
    switch (e->kind) {
    case EXPR_CONSTANT: {
        int32_t p = reinterpret_cast<const constant_expression *>(e)->precision;
        require(p == 1 || p == 2 || p == 16 || p == 32);
        break;
    }
    case EXPR_NAME: check_name(reinterpret_cast<const name_expression *>(e)->name); break;
    case EXPR_LAYER_LIST:
    case EXPR_JOIN_LIST:
    case EXPR_STACK_LIST: {
        auto *l = reinterpret_cast<const list_expression *>(e);
        // A list of one item is a failure here: braces around a single expression must not produce
        // a list record.
        require(l->count >= 2);
        check_items(l->items, l->count, false);
        break;
    }
    case EXPR_SUBSCRIPTED: {
        auto *s = reinterpret_cast<const subscripted_expression *>(e);
        check_expression(s->base);
        check_subscript(s->sub);
        break;
    }
    case EXPR_RANGE: {
        auto *r = reinterpret_cast<const range_expression *>(e);
        check_expression(r->start);
        check_expression(r->end);
        break;
    }
    case EXPR_UNARY: {
        auto *u = reinterpret_cast<const unary_expression *>(e);
        require(u->op >= 1 && u->op <= 4);
        check_expression(u->operand);
        break;
    }
    case EXPR_BINARY: {
        auto *b = reinterpret_cast<const binary_expression *>(e);
        // Binary codes start at 10, clear of the unary codes 1 to 4, so a code stored in the wrong
        // sort of record is caught.
        require(b->op >= 10 && b->op <= 17);
        check_expression(b->left);
        check_expression(b->right);
        break;
    }
    case EXPR_FUNCTION_CALL: {
        auto *c = reinterpret_cast<const call_expression *>(e);
        check_name(c->name);
        check_items(c->args, c->count, true);
        // A call may have no arguments, unlike a list; its args must then be null.
        break;
    }
    default: require(false);
    }
}

void check_statement(const statement *s)
{
    require(s != nullptr);
    switch (s->kind) {
    case STMT_ASSIGN: {
        auto *a = reinterpret_cast<const assign_statement *>(s);
        // The range test relies on the assignment codes being consecutive, with ASSIGN_PLAIN first
        // and ASSIGN_MOD last.
        require(a->op >= ASSIGN_PLAIN && a->op <= ASSIGN_MOD);
        check_name(a->target);
        // A null subscript is valid and means that the target is assigned without one;
        // check_subscript itself would trap on null.
        if (a->sub != nullptr) check_subscript(a->sub);
        check_expression(a->value);
        break;
    }
    case STMT_PROC_CALL: {
        auto *c = reinterpret_cast<const proc_call_statement *>(s);
        check_name(c->name);
        check_items(c->args, c->count, true);
        break;
    }
    case STMT_PREFER: check_name(reinterpret_cast<const prefer_statement *>(s)->module); break;
    case STMT_RENAME:
        check_name(reinterpret_cast<const rename_statement *>(s)->old_name);
        check_name(reinterpret_cast<const rename_statement *>(s)->new_name);
        break;
    default: require(false);
    }
}

void check_program(const std::string &text)
{
    program *p = parse_program(text.c_str());
    if (p == nullptr) return;
    // The program has to carry the whole text it was parsed from, so a parser that cut its input
    // and still accepted it would fail here.
    require(p->text != nullptr && text == p->text);
    // Looser than check_items: an empty program may have a statements pointer that is not null.
    require(p->count >= 0 && (p->count == 0 || p->statements != nullptr));
    for (int32_t i = 0; i < p->count; ++i) check_statement(p->statements[i]);
    // Reached only when a program was returned. Without it the accepted inputs would pile up in
    // memory over a long run.
    free_program(p);
}

void check_signature(const std::string &text)
{
    signature sig;
    // The record is passed in uninitialised, so a refusal must itself set params and the count;
    // callers can then free params without looking at the status.
    if (parse_signature(text.c_str(), &sig) != 0) {
        require(sig.params == nullptr && sig.param_count == 0);
        return;
    }
    check_name(sig.name);
    // check_name lets an empty name through, but an accepted signature must have one.
    require(sig.name[0] != '\0');
    require(sig.param_count >= 0 && (sig.param_count == 0) == (sig.params == nullptr));
    for (int32_t i = 0; i < sig.param_count; ++i) {
        const signature_param &p = sig.params[i];
        require(p.mode >= 1 && p.mode <= 3);
        // The masks are single kinds except 12, which is 4 + 8: a plain vector parameter takes a
        // column or a row.
        require(p.kind_mask == 1 || p.kind_mask == 4 || p.kind_mask == 8 || p.kind_mask == 12 ||
                p.kind_mask == 16);
        check_name(p.format_name);
    }
    check_name(sig.result_format_name);
    // The array belongs to the caller after a successful parse; the rest of the record is held in
    // sig itself.
    std::free(sig.params);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size > max_request_text) return 0;
    // The parsers read NUL-terminated texts: what follows a NUL never counts.
    std::string text(reinterpret_cast<const char *>(data), size);
    // The bytes "a", NUL, "b" become the text "a". Without the cut, the comparison with the
    // program's own text would fail for input that was parsed correctly.
    text.resize(std::strlen(text.c_str()));
    check_program(text);
    check_signature(text);
    return 0;
}
