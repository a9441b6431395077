// Thin wrappers over the platform's library loading.
#include <dlfcn.h>

#include <cstdio>

#include "velm/velm.h"

namespace {
char last_error[1024];
}

extern "C" {

VELM_EXPORT void *velm_dlopen(const char *path)
{
    // Global and lazy, so that a module may call functions another module
    // exports whatever order they are loaded in.
    return dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
}

VELM_EXPORT void *velm_dlsym(void *handle, const char *symbol)
{
    return dlsym(handle, symbol);
}

VELM_EXPORT int velm_dlclose(void *handle)
{
    return dlclose(handle);
}

VELM_EXPORT const char *velm_dlerror(void)
{
    const char *text = dlerror();
    snprintf(last_error, sizeof last_error, "%s", text ? text : "unknown loading failure");
    return last_error;
}

} // extern "C"
