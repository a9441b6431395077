// A library without its init entry point.
#include "odd_module.h"

ODD_EXPORT int noinit_present(void)
{
    return 0;
}
