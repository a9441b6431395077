// Limits and format tests shared by the module's units.
#include <unistd.h>

#include <cstring>

#include "rowsparse_internal.h"

namespace rowsparse {

int64_t max_bytes()
{
    static const int64_t limit = [] {
        long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
        return pages > 0 && size > 0 ? (int64_t)pages * size : (int64_t)1 << 34;
    }();
    return limit;
}

int crs_format_id()
{
    return velm_find_format_id(VELM_CRS_FORMAT_NAME);
}

bool is_crs_matrix(const velm_object *object)
{
    if (object->kind != VELM_KIND_MATRIX) return false;
    const char *name = velm_find_format_name(object->format_id);
    return name && std::strcmp(name, VELM_CRS_FORMAT_NAME) == 0;
}

} // namespace rowsparse
