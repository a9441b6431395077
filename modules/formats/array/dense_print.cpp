// Printing of a dense matrix: one line per element in storage order (column
// by column), each prefixed by indent times two blanks.
#include "dense_format.h"
#include "velm/element_print.h"

namespace array {

int proc_pprint(FILE *stream, velm_object *object, int indent)
{
    const dense_storage *storage = storage_of(object);
    if (!storage || velm_element_size(object->precision) == 0) return -1;
    const int32_t rows = object->u.matrix.rows, cols = object->u.matrix.cols;
    int64_t k = 0;
    for (int32_t j = 0; j < cols; ++j) {
        for (int32_t i = 0; i < rows; ++i, ++k) {
            velm::print_indent(stream, indent);
            velm::print_element_at(stream, 'm', object->precision, storage->values, k, i, j);
        }
    }
    return 0;
}

} // namespace array
