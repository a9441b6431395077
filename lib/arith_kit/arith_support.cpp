/*
 * Gives the arithmetic entry points one way to read operands and build results, whatever the kind
 * of object. An entry point such as scale makes its result with new_like, walks both objects
 * through elements_of and element_count_of, and ends in deliver, which hands the result over or
 * frees it. The element functions check nothing, so a matrix has to pass is_dense first.
 */
#include "arith_support.h"

#include <cstdio>
#include <cstdlib>

#include "velm/dense_record.h"
#include "velm/diag.h"

namespace arith {

using velm::address;

void trace(const char *name, const velm_object *a)
{
    printf("%s(0x%lx)\n", name, address(a));
}

void trace(const char *name, const velm_object *a, const velm_object *b)
{
    printf("%s(0x%lx, 0x%lx)\n", name, address(a), address(b));
}

int dense_format_id()
{
    return velm_find_format_id(VELM_DENSE_FORMAT_NAME);
}

bool is_dense(const velm_object *object)
{
    // The kind is tested before the matrix fields are read, and the storage test is what lets
    // elements_of follow the pointer.
    return object->kind == VELM_KIND_MATRIX && object->format_id == dense_format_id() &&
           object->u.matrix.storage != nullptr;
}

void *elements_of(velm_object *object)
{
    // The cast to const selects the other overload; without it this function would call itself.
    // Dropping const again is valid because the caller's object was not const.
    return const_cast<void *>(elements_of(static_cast<const velm_object *>(object)));
}

const void *elements_of(const velm_object *object)
{
    switch (object->kind) {
    case VELM_KIND_SCALAR: return &object->u.scalar;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: return object->u.vector.data;
    case VELM_KIND_MATRIX:
        return static_cast<const dense_storage *>(object->u.matrix.storage)->values;
    case VELM_KIND_CUBIC_ARRAY: return object->u.cubic.data;
    default: return nullptr;
    }
}

int64_t element_count_of(const velm_object *object)
{
    switch (object->kind) {
    case VELM_KIND_SCALAR: return 1;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: return object->u.vector.length;
    // Widened before multiplying: 70000 x 70000 is 4900000000, too much for 32 bits.
    case VELM_KIND_MATRIX: return (int64_t)object->u.matrix.rows * object->u.matrix.cols;
    case VELM_KIND_CUBIC_ARRAY:
        return (int64_t)object->u.cubic.d0 * object->u.cubic.d1 * object->u.cubic.d2;
    default: return 0;
    }
}

// The server's constructors report their own allocation failures.
velm_object *new_scalar(int precision)
{
    return velm_object_new_scalar(precision);
}

// Every kind other than a row vector makes a column vector, so callers pass one of the two vector
// kinds.
velm_object *new_vector(int kind, int precision, int32_t length)
{
    velm_object *v = kind == VELM_KIND_ROW_VECTOR
                         ? velm_object_new_row_vector(precision, length)
                         : velm_object_new_column_vector(precision, length);
    // A missing array is an error only when there should be elements; a vector of length 0 is
    // returned as it is.
    if (v && length > 0 && !v->u.vector.data) {
        velm::report_from(module_name, "vector without elements");
        velm_object_free(v);
        return nullptr;
    }
    return v;
}

velm_object *new_dense(int precision, int32_t rows, int32_t cols)
{
    int id = dense_format_id();
    if (id < 0) {
        velm::report_from(module_name, "the dense format is not registered");
        return nullptr;
    }
    // The memory policy refuses the elements, with its message, when they
    // cannot be held.
    const velm_dense::matrix m = velm_dense::new_matrix(precision, id, rows, cols, false);
    // The status only selects the message; m.object is returned in every case. A refusal adds no
    // message, since the policy has printed its own.
    switch (m.status) {
    case velm_dense::alloc_status::ok:
    case velm_dense::alloc_status::refused: break;
    case velm_dense::alloc_status::invalid_shape:
    case velm_dense::alloc_status::unknown_precision:
        velm::report_from(module_name, "invalid dense matrix");
        break;
    case velm_dense::alloc_status::too_large:
        velm::report_from(module_name, "matrix too large");
        break;
    case velm_dense::alloc_status::out_of_memory:
    case velm_dense::alloc_status::no_object:
        velm::report_from(module_name, "out of memory");
        break;
    }
    return m.object;
}

velm_object *new_cubic(int precision, int32_t d0, int32_t d1, int32_t d2)
{
    velm_object *c = velm_object_new_cubic_array(precision, d0, d1, d2);
    // A zero dimension makes the product 0, and an array without data is then accepted.
    if (c && (int64_t)d0 * d1 * d2 > 0 && !c->u.cubic.data) {
        velm::report_from(module_name, "cubic array without elements");
        velm_object_free(c);
        return nullptr;
    }
    return c;
}

// Copies the shape, not the elements, so the caller has to fill them all. A matrix model gives a
// dense result whatever its own format.
velm_object *new_like(const velm_object *model)
{
    switch (model->kind) {
    case VELM_KIND_SCALAR: return new_scalar(model->precision);
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        return new_vector(model->kind, model->precision, model->u.vector.length);
    case VELM_KIND_MATRIX:
        return new_dense(model->precision, model->u.matrix.rows, model->u.matrix.cols);
    case VELM_KIND_CUBIC_ARRAY:
        return new_cubic(model->precision, model->u.cubic.d0, model->u.cubic.d1, model->u.cubic.d2);
    default: velm::report_from(module_name, "unexpected kind %d", model->kind); return nullptr;
    }
}

// Takes ownership of r: the caller must not use or free it afterwards except through result. On
// failure result is left untouched.
int deliver(velm_object *r, int rc, module_arg *result)
{
    if (rc < 0) {
        velm_object_free(r);
        return -1;
    }
    result->object = r;
    return 0;
}

} // namespace arith
