// Installed as "nodot": a library whose name has no suffix is opened but
// never initialised.
#include "odd_module.h"

ODD_EXPORT void init_nodot(void)
{
    printf("nodot: init called\n");
}
