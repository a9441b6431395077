// Stand-in used only while the interpreter is not part of the build.
#include "interp/interp.h"

extern "C" int execute_statment(statement *)
{
    return 0;
}
