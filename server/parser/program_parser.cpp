// parse_program: one request's text into a program, or null after any error.
#include "parser/command_scanner.h"
#include "parser/syntax_tree_builder.h"

#include <cstdlib>
#include <cstring>

#include "velm/diag.h"

namespace {

// One parse at a time: the program the grammar's actions append to and
// whether anything went wrong while building it.
program *program_under_construction = nullptr;
bool parse_failed = false;
bool out_of_memory_reported = false;

void start_parse(program *p)
{
    program_under_construction = p;
    parse_failed = false;
    out_of_memory_reported = false;
}

} // namespace

extern "C" void cmderror(const char *message)
{
    velm::report_from("parser_program", "%s", message);
    parse_failed = true;
}

extern "C" void report_out_of_memory(void)
{
    if (!out_of_memory_reported) {
        out_of_memory_reported = true;
        cmderror("memory exhausted");
    }
    parse_failed = true;
}

extern "C" void append_statement(statement *s)
{
    program *p = program_under_construction;
    if (s == nullptr || p == nullptr) return; // the failure is already reported
    auto *grown = static_cast<statement **>(std::realloc(
        p->statements, (static_cast<std::size_t>(p->count) + 1) * sizeof(statement *)));
    if (grown == nullptr) {
        report_out_of_memory();
        free_statement(s);
        return;
    }
    p->statements = grown;
    p->statements[p->count++] = s;
}

extern "C" program *parse_program(const char *text)
{
    start_parse(nullptr);
    if (set_cmd_text(text) != 0) {
        cmderror("too long program");
        return nullptr;
    }
    auto *p = static_cast<program *>(std::calloc(1, sizeof(program)));
    if (p != nullptr) p->text = strdup(text);
    if (p == nullptr || p->text == nullptr) {
        std::free(p);
        report_out_of_memory();
        release_cmd_scanner();
        return nullptr;
    }
    start_parse(p);
    int status = cmdparse();
    release_cmd_scanner();
    program_under_construction = nullptr;
    if (parse_failed || status != 0) {
        free_program(p);
        return nullptr;
    }
    return p;
}
