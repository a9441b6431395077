// The variable table: named values and the interpreter's temporaries.
// var_add, var_get and var_free are exported (velm/velm.h).
#pragma once

#include "velm/velm.h"

extern "C" {
void var_init(void);
velm_object *var_get_free(const char *name);
// Binds the object to the next free "_TMP%06d" name written into buffer
// (at least 16 bytes); null when no name is left (the object is not bound).
char *var_add_temp(velm_object *object, char *buffer);
int var_count_temp(void);
void var_finalize(void);
void var_free_all(void);
}
