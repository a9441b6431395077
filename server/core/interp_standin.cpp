// Weak stand-in, overridden by the interpreter when it is linked in.
#include "interp/interp.h"

extern "C" [[gnu::weak]] int execute_statement(statement *)
{
    return 0;
}
