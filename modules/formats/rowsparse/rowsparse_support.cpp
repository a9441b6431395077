// Format tests shared by the module's units.
#include <cstring>

#include "rowsparse_internal.h"

namespace rowsparse {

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
