// Weak stand-ins, overridden by the command-language and signature parsers
// when they are linked in: every text parses into a program that does nothing
// and no signature parses.
#include <cstdlib>
#include <cstring>

#include "parser/syntax_tree.h"
#include "velm/velm.h"

extern "C" [[gnu::weak]] program *parse_program(const char *text)
{
    auto *p = static_cast<program *>(calloc(1, sizeof(program)));
    p->text = strdup(text);
    return p;
}

extern "C" [[gnu::weak]] void free_program(program *p)
{
    if (!p) return;
    free(p->text);
    free(p->statements);
    free(p);
}

extern "C" [[gnu::weak]] int parse_signature(const char *, signature *sig)
{
    memset(sig, 0, sizeof *sig);
    return -1;
}
