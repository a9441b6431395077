// parse_signature: a function or procedure signature text into its record.
#include "parser/signature_parser.h"
#include "parser/signature_scanner.h"

#include <cstdlib>
#include <cstring>

#include "velm/diag.h"

namespace {

// One parse at a time: the record the grammar's actions fill and whether
// anything went wrong.
signature *signature_under_construction = nullptr;
// Set by sigerror and cleared at the start of a parse; parse_signature decides its result from
// this flag.
bool parse_failed = false;

// The array reference lets the compiler supply N, so the copy fits the field it is given: with N =
// 8, at most 7 characters and the terminator are written.
template <std::size_t N> void copy_name(char (&destination)[N], const char *source)
{
    std::size_t length = strnlen(source, N - 1);
    std::memcpy(destination, source, length);
    destination[length] = '\0';
}

} // namespace

extern "C" void sigerror(const char *message)
{
    velm::report_from("parser_signature", "%s", message);
    parse_failed = true;
}

extern "C" void add_param(int32_t kind_mask, const char *format_name, int32_t mode)
{
    signature *sig = signature_under_construction;
    if (sig == nullptr) return;
    auto *grown = static_cast<signature_param *>(std::realloc(
        sig->params, (static_cast<std::size_t>(sig->param_count) + 1) * sizeof(signature_param)));
    // The old array is still held by sig->params, and parse_signature frees it once the flag is
    // seen.
    if (grown == nullptr) {
        sigerror("memory exhausted");
        return;
    }
    sig->params = grown;
    signature_param &p = sig->params[sig->param_count++];
    // realloc leaves the new slot uninitialised, so it is cleared before the fields are filled.
    p = signature_param{};
    p.kind_mask = kind_mask;
    p.mode = mode;
    copy_name(p.format_name, format_name);
}

extern "C" void set_signature_name(const char *name)
{
    if (signature_under_construction != nullptr)
        copy_name(signature_under_construction->name, name);
}

extern "C" void set_signature_result(int32_t kind, const char *format_name)
{
    if (signature_under_construction == nullptr) return;
    signature_under_construction->result_kind = kind;
    copy_name(signature_under_construction->result_format_name, format_name);
}

extern "C" int parse_signature(const char *text, signature *sig)
{
    *sig = signature{};
    set_sig_text(text);
    signature_under_construction = sig;
    parse_failed = false;
    sigparse();
    release_sig_scanner();
    // Outside a parse the pointer is null, which makes the grammar's callbacks do nothing.
    signature_under_construction = nullptr;
    if (parse_failed) {
        // Parameters gathered before the error are dropped, and pointer and count are reset
        // together so the caller has nothing to free.
        std::free(sig->params);
        sig->params = nullptr;
        sig->param_count = 0;
        return -1;
    }
    return 0;
}
