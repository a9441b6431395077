/*
 * Checks a variable name before it is put into a request, counting its length in bytes and
 * refusing null like an empty name.
 */
#include "variable_name.h"

#include <cstdio>
#include <cstring>

#include "velm/client.h"

namespace velm::client {

bool variable_name_fits(const char *name)
{
    if (!name || !*name) {
        std::fprintf(stderr, "Error: empty variable name\n");
        return false;
    }
    if (std::strlen(name) > VELM_MAX_NAME_LENGTH) {
        std::fprintf(stderr, "Error: variable name longer than %d characters: \"%s\"\n",
                     VELM_MAX_NAME_LENGTH, name);
        return false;
    }
    return true;
}

} // namespace velm::client
