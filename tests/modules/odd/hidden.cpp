// Installed as ".hidden.so": the loader skips names beginning with ".".
#include "odd_module.h"

ODD_EXPORT void init_hidden(void)
{
    printf("hidden: init called\n");
}
