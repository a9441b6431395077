// Helpers shared by the arithmetic entry points: messages, traces, element
// access and construction of result objects.
#pragma once

#include <cstdint>

#include "velm/velm.h"
#include "velm_elements/element_arith.h"

namespace arith {

using namespace velm_elements;

// The name of the module the kit is linked into; each module defines it.
extern const char *const module_name;

// "<module name>: <message>\n" on standard error.
void report(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "<name>(0x<a>)\n" or "<name>(0x<a>, 0x<b>)\n" on standard output.
void trace(const char *name, const velm_object *a);
void trace(const char *name, const velm_object *a, const velm_object *b);

int dense_format_id();
bool is_dense(const velm_object *object);
inline bool is_vector(const velm_object *object)
{
    return object->kind == VELM_KIND_COLUMN_VECTOR || object->kind == VELM_KIND_ROW_VECTOR;
}

// The element array of a vector, dense matrix or cubic array, or the value of
// a scalar; its element count.
void *elements_of(velm_object *object);
const void *elements_of(const velm_object *object);
int64_t element_count_of(const velm_object *object);

// A new object of the same kind, precision and shape as the model (a dense
// matrix for a matrix model), elements not set; null after a message.
velm_object *new_like(const velm_object *model);
// A new vector of the kind (4 or 8), a new dense matrix; null after a message.
velm_object *new_vector(int kind, int precision, int32_t length);
velm_object *new_dense(int precision, int32_t rows, int32_t cols);

// Entry point body for "*" of a scalar (in argv[scalar_slot]) and a vector,
// dense matrix or cubic array: a new object in argv[2]; name is the entry
// point's name for its trace.
int scale(const char *name, int argc, module_arg *argv, int scalar_slot);

// Calls fn(element_tag<T>{}) with the element type of the precision; an
// unknown precision reports and gives -1.
template <class F> int for_precision(int precision, F &&fn)
{
    int rc = with_element_type(precision, -2, fn);
    if (rc == -2) {
        report("unknown precision %d", precision);
        return -1;
    }
    return rc;
}

} // namespace arith
