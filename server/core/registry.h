// Server-side parts of the module and format registry (velm/velm.h holds
// the exported ones).
#pragma once

struct module_entry;

extern "C" {
void init_module_stack(void);
int register_modules(void);
int load_modules(const char *directory);

// Releases every module entry (the libraries stay open).
void free_module_stack(void);
// The first module of that name in search order, or null.
module_entry *get_module(const char *name);
// The named module's exported symbol, its library opened on first use (with
// the finders' messages); null when there is no such module or symbol.
void *get_module_function(const char *name, const char *symbol);
}
