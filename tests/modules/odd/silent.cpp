// An init entry point that registers nothing.
#include "odd_module.h"

ODD_EXPORT void init_silent(void)
{
    printf("silent: init called\n");
}
