// Language functions and procedures implemented by modules.
#pragma once

#include "interp/value.h"
#include "velm/velm.h"

namespace velm {

// The function's new result object, owned by the caller, or null after a
// message.
velm_object *do_func_call(const char *name, int count, value **args);

// Calls the procedure and binds the objects of its out parameters; 0 or -1.
int do_proc_call(const char *name, int count, value **args);

} // namespace velm
