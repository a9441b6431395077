// The module "rowsparse": registers the "VELM:CRS" format, then its operator,
// function and procedure tables, so that rows naming the format resolve.
#include "rowsparse_tables.h"

extern "C" VELM_EXPORT int init_rowsparse_op(const char *name)
{
    velm_register_module(name, rowsparse::unary_op_table(), rowsparse::binary_op_table(),
                         rowsparse::function_table(), rowsparse::procedure_table());
    return 0;
}

extern "C" VELM_EXPORT int init_rowsparse(void)
{
    velm_register_format(VELM_CRS_FORMAT_NAME, &velm_crs_proc_table);
    return init_rowsparse_op("rowsparse");
}
