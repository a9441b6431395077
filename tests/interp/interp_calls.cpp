// A module of language functions and procedures for the interpreter's
// end-to-end tests of calls (in, out and inout parameters, a procedure that
// leaves its out slot as it found it), and a storage format of its own that
// no operator row takes, so that mixed-format operators convert it to dense
// or, beside a compressed-row matrix, to compressed-row storage.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "velm/crs_record.h"
#include "velm/velm.h"

namespace {

// The wrapped format keeps a column-major copy of a dense matrix's elements.
struct wrapped_storage {
    void *values;
};

size_t matrix_bytes(const velm_object *m)
{
    return size_t(m->u.matrix.rows) * size_t(m->u.matrix.cols) *
           size_t(velm_element_size(m->precision));
}

int wrapped_free(velm_object *m)
{
    auto *s = static_cast<wrapped_storage *>(m->u.matrix.storage);
    if (s) free(s->values);
    free(s);
    m->u.matrix.storage = nullptr;
    return 0;
}

// A record of the given values (copied) for the matrix; -1 when out of memory.
int attach_copy(velm_object *m, const void *values, bool copy)
{
    const size_t bytes = matrix_bytes(m);
    auto *s = static_cast<wrapped_storage *>(malloc(sizeof(wrapped_storage)));
    void *data = malloc(bytes ? bytes : 1);
    if (!s || !data) {
        free(s);
        free(data);
        return -1;
    }
    if (copy && bytes) memcpy(data, values, bytes);
    s->values = data;
    m->u.matrix.storage = s;
    return 0;
}

int wrapped_dup(velm_object *source, velm_object *destination, int copy)
{
    return attach_copy(destination,
                       static_cast<wrapped_storage *>(source->u.matrix.storage)->values, copy != 0);
}

int wrapped_to_dense(velm_object *source, velm_object *destination)
{
    auto *d = static_cast<dense_storage *>(malloc(sizeof(dense_storage)));
    const size_t bytes = matrix_bytes(source);
    void *data = malloc(bytes ? bytes : 1);
    if (!d || !data) {
        free(d);
        free(data);
        return -1;
    }
    memcpy(data, static_cast<wrapped_storage *>(source->u.matrix.storage)->values, bytes);
    d->values = data;
    destination->u.matrix.storage = d;
    return 0;
}

// Every element stored, row by row.
int wrapped_to_crs(velm_object *source, velm_object *destination)
{
    printf("interp_calls: to_crs(0x%lx, 0x%lx)\n", (unsigned long)source,
           (unsigned long)destination);
    const int32_t rows = source->u.matrix.rows, cols = source->u.matrix.cols, nnz = rows * cols;
    const size_t size = size_t(velm_element_size(source->precision));
    auto *r = static_cast<crs_record *>(malloc(sizeof(crs_record)));
    void *values = malloc(size_t(nnz ? nnz : 1) * size);
    auto *row_ptr = static_cast<int32_t *>(malloc(size_t(rows + 1) * sizeof(int32_t)));
    auto *col_idx = static_cast<int32_t *>(malloc(size_t(nnz ? nnz : 1) * sizeof(int32_t)));
    if (!r || !values || !row_ptr || !col_idx) {
        free(r);
        free(values);
        free(row_ptr);
        free(col_idx);
        return -1;
    }
    const char *in =
        static_cast<const char *>(static_cast<wrapped_storage *>(source->u.matrix.storage)->values);
    for (int32_t i = 0; i <= rows; ++i) row_ptr[i] = i * cols;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < cols; ++j) {
            col_idx[i * cols + j] = j;
            memcpy(static_cast<char *>(values) + size_t(i * cols + j) * size,
                   in + size_t(i + rows * j) * size, size);
        }
    *r = {nnz, values, row_ptr, col_idx};
    destination->u.matrix.storage = r;
    return 0;
}

int wrapped_format_id = -1;

} // namespace

extern "C" {

// matrix wrap(matrix): the dense matrix in the wrapped format.
VELM_EXPORT int calls_wrap(int, module_arg *argv)
{
    const velm_object *a = argv[0].object;
    const int dense = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    if (a->kind != VELM_KIND_MATRIX || a->format_id != dense || wrapped_format_id < 0) return -1;
    velm_object *m =
        velm_object_new_matrix(a->precision, wrapped_format_id, a->u.matrix.rows, a->u.matrix.cols);
    if (!m) return -1;
    if (attach_copy(m, static_cast<const dense_storage *>(a->u.matrix.storage)->values, true) < 0) {
        free(m);
        return -1;
    }
    argv[1].object = m;
    return 0;
}

// scalar twice(scalar): a double twice the operand's value.
VELM_EXPORT int calls_twice(int, module_arg *argv)
{
    const velm_object *a = argv[0].object;
    if (a->precision != VELM_PREC_DOUBLE) return -1;
    argv[1].object = velm_object_new_double(2 * a->u.scalar.d);
    return argv[1].object ? 0 : -1;
}

// scalar kind_of(column vector): the int kind code of the object the module
// receives.
VELM_EXPORT int calls_kind_of(int, module_arg *argv)
{
    argv[1].object = velm_object_new_int(argv[0].object->kind);
    return argv[1].object ? 0 : -1;
}

// extremes(vector in, scalar out, scalar out): the least and largest element
// of a double vector.
VELM_EXPORT int calls_extremes(int, module_arg *argv)
{
    const velm_object *v = argv[0].object;
    if (v->precision != VELM_PREC_DOUBLE || v->u.vector.length < 1) return -1;
    const auto *x = static_cast<const double *>(v->u.vector.data);
    double lo = x[0], hi = x[0];
    for (int32_t k = 1; k < v->u.vector.length; ++k) {
        lo = x[k] < lo ? x[k] : lo;
        hi = x[k] > hi ? x[k] : hi;
    }
    argv[1].object = velm_object_new_double(lo);
    argv[2].object = velm_object_new_double(hi);
    return 0;
}

// scale(vector inout, scalar in): multiplies a double vector in place.
VELM_EXPORT int calls_scale(int, module_arg *argv)
{
    velm_object *v = argv[0].object;
    const velm_object *s = argv[1].object;
    if (v->precision != VELM_PREC_DOUBLE || s->precision != VELM_PREC_DOUBLE) return -1;
    auto *x = static_cast<double *>(v->u.vector.data);
    for (int32_t k = 0; k < v->u.vector.length; ++k) x[k] *= s->u.scalar.d;
    return 0;
}

// keep(scalar out): succeeds without touching its slot.
VELM_EXPORT int calls_keep(int, module_arg *)
{
    return 0;
}

VELM_EXPORT void init_interp_calls(void)
{
    format_proc_table wrapped = {};
    wrapped.proc_free = wrapped_free;
    wrapped.proc_dup = wrapped_dup;
    wrapped.proc_to_dense = wrapped_to_dense;
    wrapped.proc_to_crs = wrapped_to_crs;
    wrapped_format_id = velm_register_format("interp:wrapped", &wrapped);
    static const function_entry functions[] = {
        VELM_FUNCTION_ROW(calls_twice, "scalar twice(scalar)"),
        VELM_FUNCTION_ROW(calls_wrap, "matrix wrap(matrix)"),
        VELM_FUNCTION_ROW(calls_kind_of, "scalar kind_of(column vector)"),
        {},
    };
    static const function_entry procedures[] = {
        VELM_FUNCTION_ROW(calls_extremes, "extremes(vector in, scalar out, scalar out)"),
        VELM_FUNCTION_ROW(calls_scale, "scale(vector inout, scalar in)"),
        VELM_FUNCTION_ROW(calls_keep, "keep(scalar out)"),
        {},
    };
    velm_register_module("interp_calls", nullptr, nullptr, functions, procedures);
}

} // extern "C"
