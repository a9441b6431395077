// Stand-in used only while the command-language parser is not part of the
// build: every text parses into a program that does nothing.
#include <cstdlib>
#include <cstring>

#include "parser/syntax_tree.h"
#include "velm/velm.h"

extern "C" program *parse_program(const char *text)
{
    auto *p = static_cast<program *>(calloc(1, sizeof(program)));
    p->text = strdup(text);
    return p;
}

extern "C" void free_program(program *p)
{
    if (!p) return;
    free(p->text);
    free(p->statements);
    free(p);
}

extern "C" int parse_signature(const char *, signature *sig)
{
    memset(sig, 0, sizeof *sig);
    return -1;
}
