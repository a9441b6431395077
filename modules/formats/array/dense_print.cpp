// Printing of a dense matrix: one line per element in storage order (column
// by column), each prefixed by indent times two blanks.
#include <cinttypes>

#include "dense_format.h"

namespace array {

namespace {

void print_element(FILE *stream, int precision, const void *values, int64_t k, int32_t i,
                   int32_t j)
{
    switch (precision) {
    case VELM_PREC_FLOAT:
        fprintf(stream, "m.s[%d,%d] = %e\n", i, j, static_cast<const float *>(values)[k]);
        break;
    case VELM_PREC_DOUBLE:
        fprintf(stream, "m.d[%d,%d] = %e\n", i, j, static_cast<const double *>(values)[k]);
        break;
    case VELM_PREC_COMPLEX: {
        const float *c = static_cast<const float *>(values) + 2 * k;
        fprintf(stream, "m.c[%d,%d] = %e%+ei\n", i, j, c[0], c[1]);
        break;
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        const double *z = static_cast<const double *>(values) + 2 * k;
        fprintf(stream, "m.z[%d,%d] = %e%+ei\n", i, j, z[0], z[1]);
        break;
    }
    case VELM_PREC_INT:
        fprintf(stream, "m.i[%d,%d] = %d\n", i, j, static_cast<const int32_t *>(values)[k]);
        break;
    case VELM_PREC_LONG:
        fprintf(stream, "m.l[%d,%d] = %" PRId64 "\n", i, j,
                static_cast<const int64_t *>(values)[k]);
        break;
    }
}

} // namespace

int proc_pprint(FILE *stream, velm_object *object, int indent)
{
    const dense_storage *storage = storage_of(object);
    if (!storage || velm_element_size(object->precision) == 0) return -1;
    const int32_t rows = object->u.matrix.rows, cols = object->u.matrix.cols;
    int64_t k = 0;
    for (int32_t j = 0; j < cols; ++j) {
        for (int32_t i = 0; i < rows; ++i, ++k) {
            for (int level = 0; level < indent; ++level) fputs("  ", stream);
            print_element(stream, object->precision, storage->values, k, i, j);
        }
    }
    return 0;
}

} // namespace array
