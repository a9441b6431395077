// Server-side parts of the module and format registry (velm/velm.h holds
// the exported ones).
#pragma once

extern "C" {
void init_module_stack(void);
int register_modules(void);
int load_modules(const char *directory);
}
