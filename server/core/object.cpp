// Object records: constructors, duplication, release and printing.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/names.h"
#include "core/vector_cache.h"
#include "velm/diag.h"
#include "velm/element_print.h"
#include "velm/velm.h"

namespace {

constexpr const char *unit = "object";

using velm::address;

velm_object *new_record(int kind, int precision)
{
    auto *o = static_cast<velm_object *>(calloc(1, sizeof(velm_object)));
    if (!o) {
        velm::error("out of memory (object record)");
        return nullptr;
    }
    o->kind = kind;
    o->precision = precision;
    return o;
}

// Bytes for count elements of a precision, or -1 when it cannot be represented.
int64_t element_bytes(int precision, int64_t count)
{
    int size = velm_element_size(precision);
    if (size == 0 || count < 0 || count > INT64_MAX / 16) return -1;
    return count * size;
}

// An element array; the memory policy refuses, with its message, what the
// machine or the cap on the server's values cannot take.
void *allocate_elements(int64_t bytes, const char *what)
{
    return velm_malloc(bytes, what);
}

bool cubic_count_ok(int32_t d0, int32_t d1, int32_t d2, int64_t *count)
{
    if (d0 < 0 || d1 < 0 || d2 < 0) return false;
    __int128 n = (__int128)d0 * d1 * d2;
    if (n > INT64_MAX / 16) return false;
    *count = (int64_t)n;
    return true;
}

void indent_by(int indent)
{
    velm::print_indent(stdout, indent);
}

void print_vector_elements(const velm_object *v, int indent)
{
    int32_t n = v->u.vector.length;
    const void *data = v->u.vector.data;
    if (velm_element_size(v->precision) == 0) {
        velm::trap(unit, __LINE__);
        return;
    }
    for (int32_t k = 0; k < n; ++k) {
        indent_by(indent);
        char position[16];
        snprintf(position, sizeof position, "%d", k);
        velm::print_element(stdout, 'v', v->precision, data, k, position);
    }
}

void print_cubic_elements(const velm_object *c, int indent)
{
    const int32_t d0 = c->u.cubic.d0, d1 = c->u.cubic.d1, d2 = c->u.cubic.d2;
    const void *data = c->u.cubic.data;
    if (velm_element_size(c->precision) == 0) {
        velm::trap(unit, __LINE__);
        return;
    }
    int64_t p = 0;
    for (int32_t i = 0; i < d0; ++i)
        for (int32_t k = 0; k < d2; ++k)
            for (int32_t j = 0; j < d1; ++j, ++p) {
                indent_by(indent);
                char position[48];
                snprintf(position, sizeof position, "%d,%d,%d", i, j, k);
                velm::print_element(stdout, 'v', c->precision, data, p, position);
            }
}

void print_scalar(const velm_object *o, int indent)
{
    const unsigned long at = address(o);
    if (velm_element_size(o->precision) == 0) {
        velm::trap(unit, __LINE__);
        return;
    }
    indent_by(indent);
    switch (o->precision) {
    case VELM_PREC_FLOAT: printf("float: %e (0x%lx)\n", o->u.scalar.s, at); break;
    case VELM_PREC_DOUBLE: printf("double: %e (0x%lx)\n", o->u.scalar.d, at); break;
    case VELM_PREC_COMPLEX:
        printf("complex: %e%+ei (0x%lx)\n", o->u.scalar.c[0], o->u.scalar.c[1], at);
        break;
    case VELM_PREC_DOUBLE_COMPLEX:
        printf("double complex: %e%+ei (0x%lx)\n", o->u.scalar.z[0], o->u.scalar.z[1], at);
        break;
    case VELM_PREC_INT: printf("int: %d (0x%lx)\n", o->u.scalar.i, at); break;
    default: printf("long: %lld (0x%lx)\n", (long long)o->u.scalar.l, at); break;
    }
}

void print_matrix(const velm_object *o, int indent)
{
    const char *format = velm_find_format_name(o->format_id);
    indent_by(indent);
    printf("%ld x %ld matrix of %s in \"%s\" format (0x%lx)\n", (long)o->u.matrix.rows,
           (long)o->u.matrix.cols, velm::precision_name(o->precision), format ? format : "unknown",
           address(o));
    uint64_t elements = (uint64_t)(uint32_t)o->u.matrix.rows * (uint32_t)o->u.matrix.cols;
    const format_proc_table *table = velm_find_format_proc_table(o->format_id);
    if (elements <= 100 && table && table->proc_pprint) {
        fflush(stdout);
        if (table->proc_pprint(stdout, const_cast<velm_object *>(o), indent) < 0)
            velm::print_raw("proc_pprint() failed (ignore)\n");
    }
}

} // namespace

extern "C" {

VELM_EXPORT velm_object *velm_object_new_scalar(int precision)
{
    return new_record(VELM_KIND_SCALAR, precision);
}

VELM_EXPORT velm_object *velm_object_new_int(int32_t value)
{
    velm_object *o = new_record(VELM_KIND_SCALAR, VELM_PREC_INT);
    if (o) o->u.scalar.i = value;
    return o;
}

VELM_EXPORT velm_object *velm_object_new_long(int64_t value)
{
    velm_object *o = new_record(VELM_KIND_SCALAR, VELM_PREC_LONG);
    if (o) o->u.scalar.l = value;
    return o;
}

VELM_EXPORT velm_object *velm_object_new_float(float value)
{
    velm_object *o = new_record(VELM_KIND_SCALAR, VELM_PREC_FLOAT);
    if (o) o->u.scalar.s = value;
    return o;
}

VELM_EXPORT velm_object *velm_object_new_double(double value)
{
    velm_object *o = new_record(VELM_KIND_SCALAR, VELM_PREC_DOUBLE);
    if (o) o->u.scalar.d = value;
    return o;
}

VELM_EXPORT velm_object *velm_object_new_complex(float re, float im)
{
    velm_object *o = new_record(VELM_KIND_SCALAR, VELM_PREC_COMPLEX);
    if (o) {
        o->u.scalar.c[0] = re;
        o->u.scalar.c[1] = im;
    }
    return o;
}

VELM_EXPORT velm_object *velm_object_new_double_complex(double re, double im)
{
    velm_object *o = new_record(VELM_KIND_SCALAR, VELM_PREC_DOUBLE_COMPLEX);
    if (o) {
        o->u.scalar.z[0] = re;
        o->u.scalar.z[1] = im;
    }
    return o;
}

VELM_EXPORT velm_object *velm_object_new_vector(int precision, int32_t length)
{
    if (length < 0) return nullptr;
    if (velm_object *cached = velm::vector_cache_take(precision, length)) return cached;
    printf("vector_cache: miss\n");
    velm_object *v = new_record(VELM_KIND_COLUMN_VECTOR, precision);
    if (!v) return nullptr;
    v->u.vector.length = length;
    int64_t bytes = element_bytes(precision, length);
    if (bytes < 0) {
        velm::trap(unit, __LINE__);
        return v;
    }
    v->u.vector.data = allocate_elements(bytes, "vector");
    if (!v->u.vector.data) {
        free(v);
        return nullptr;
    }
    return v;
}

VELM_EXPORT velm_object *velm_object_new_row_vector(int precision, int32_t length)
{
    velm_object *v = velm_object_new_vector(precision, length);
    if (v) v->kind = VELM_KIND_ROW_VECTOR;
    return v;
}

VELM_EXPORT velm_object *velm_object_new_column_vector(int precision, int32_t length)
{
    velm_object *v = velm_object_new_vector(precision, length);
    if (v) v->kind = VELM_KIND_COLUMN_VECTOR;
    return v;
}

VELM_EXPORT velm_object *velm_object_new_column_vector_from_range(const velm_object *range)
{
    int32_t count = range->u.range.count > 0 ? range->u.range.count : 0;
    velm_object *v = velm_object_new_column_vector(VELM_PREC_INT, count);
    if (!v || !v->u.vector.data) return v;
    auto *data = static_cast<int32_t *>(v->u.vector.data);
    for (int32_t k = 0; k < count; ++k) data[k] = range->u.range.start + k;
    return v;
}

VELM_EXPORT velm_object *velm_object_new_matrix(int precision, int format_id, int32_t rows,
                                                int32_t cols)
{
    if (rows < 0 || cols < 0) return nullptr;
    velm_object *m = new_record(VELM_KIND_MATRIX, precision);
    if (!m) return nullptr;
    m->format_id = format_id;
    m->u.matrix.rows = rows;
    m->u.matrix.cols = cols;
    return m;
}

VELM_EXPORT velm_object *velm_object_new_cubic_array(int precision, int32_t d0, int32_t d1,
                                                     int32_t d2)
{
    int64_t count;
    if (d0 < 0 || d1 < 0 || d2 < 0) return nullptr;
    if (!cubic_count_ok(d0, d1, d2, &count)) {
        velm::error("out of memory (cubic array: %d x %d x %d elements)", d0, d1, d2);
        return nullptr;
    }
    int64_t bytes = element_bytes(precision, count);
    velm_object *c = new_record(VELM_KIND_CUBIC_ARRAY, precision);
    if (!c) return nullptr;
    c->u.cubic.d0 = d0;
    c->u.cubic.d1 = d1;
    c->u.cubic.d2 = d2;
    if (bytes < 0) {
        velm::trap(unit, __LINE__);
        return c;
    }
    c->u.cubic.data = allocate_elements(bytes, "cubic array");
    if (!c->u.cubic.data) {
        free(c);
        return nullptr;
    }
    return c;
}

VELM_EXPORT velm_object *velm_object_duplicate(const velm_object *src, int copy)
{
    velm_object *dst = new_record(src->kind, src->precision);
    if (!dst) return nullptr;
    dst->format_id = src->format_id;
    switch (src->kind) {
    case VELM_KIND_SCALAR: {
        int size = velm_element_size(src->precision);
        if (size == 0)
            velm::trap(unit, __LINE__);
        else if (copy)
            memcpy(&dst->u.scalar, &src->u.scalar, size);
        break;
    }
    case VELM_KIND_RANGE: dst->u.range = src->u.range; break;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: {
        dst->u.vector.length = src->u.vector.length;
        int64_t bytes = element_bytes(src->precision, src->u.vector.length);
        if (bytes < 0) {
            velm::trap(unit, __LINE__);
            break;
        }
        dst->u.vector.data = allocate_elements(bytes, "vector");
        if (!dst->u.vector.data) {
            free(dst);
            return nullptr;
        }
        if (copy && bytes > 0) memcpy(dst->u.vector.data, src->u.vector.data, bytes);
        break;
    }
    case VELM_KIND_MATRIX: {
        dst->u.matrix.rows = src->u.matrix.rows;
        dst->u.matrix.cols = src->u.matrix.cols;
        const format_proc_table *table = velm_find_format_proc_table(src->format_id);
        if (!table) {
            free(dst);
            return nullptr;
        }
        if (!table->proc_dup) {
            velm::error("proc_dup() not defined (fatal)");
            free(dst);
            return nullptr;
        }
        if (table->proc_dup(const_cast<velm_object *>(src), dst, copy) < 0) {
            velm::error("proc_dup() failed (fatal)");
            free(dst);
            return nullptr;
        }
        break;
    }
    case VELM_KIND_CUBIC_ARRAY: {
        dst->u.cubic.d0 = src->u.cubic.d0;
        dst->u.cubic.d1 = src->u.cubic.d1;
        dst->u.cubic.d2 = src->u.cubic.d2;
        int64_t count = 0;
        cubic_count_ok(src->u.cubic.d0, src->u.cubic.d1, src->u.cubic.d2, &count);
        int64_t bytes = element_bytes(src->precision, count);
        if (bytes < 0) {
            velm::trap(unit, __LINE__);
            break;
        }
        dst->u.cubic.data = allocate_elements(bytes, "cubic array");
        if (!dst->u.cubic.data) {
            free(dst);
            return nullptr;
        }
        if (copy && bytes > 0) memcpy(dst->u.cubic.data, src->u.cubic.data, bytes);
        break;
    }
    default: velm::trap(unit, __LINE__); break;
    }
    printf("velm_object_duplicate(0x%lx, %d) %s, %s => 0x%lx\n", address(src), copy,
           velm::kind_name(src->kind), velm::precision_name(src->precision), address(dst));
    return dst;
}

VELM_EXPORT int velm_object_free(velm_object *o)
{
    if (!o) return 0;
    printf("velm_object_free(0x%lx)\n", address(o));
    switch (o->kind) {
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: velm::vector_cache_put(o); return 0;
    case VELM_KIND_MATRIX: {
        const format_proc_table *table = velm_find_format_proc_table(o->format_id);
        if (!table) return -1;
        if (table->proc_free && table->proc_free(o) < 0) {
            velm::error("proc_free() failed (fatal)");
            return -1;
        }
        free(o);
        return 0;
    }
    case VELM_KIND_CUBIC_ARRAY:
        free(o->u.cubic.data);
        free(o);
        return 0;
    default: free(o); return 0;
    }
}

VELM_EXPORT void velm_object_pprint(const velm_object *o, int indent)
{
    const unsigned long at = address(o);
    switch (o->kind) {
    case VELM_KIND_SCALAR: print_scalar(o, indent); break;
    case VELM_KIND_RANGE:
        indent_by(indent);
        printf("range: %d to %d (0x%lx)\n", o->u.range.start, o->u.range.end, at);
        break;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        indent_by(indent);
        printf("%s vector, %ld elements of %s (0x%lx)\n",
               o->kind == VELM_KIND_ROW_VECTOR ? "row" : "column", (long)o->u.vector.length,
               velm::precision_name(o->precision), at);
        if (o->u.vector.length >= 1 && o->u.vector.length <= 100 && o->u.vector.data)
            print_vector_elements(o, indent);
        break;
    case VELM_KIND_MATRIX: print_matrix(o, indent); break;
    case VELM_KIND_CUBIC_ARRAY: {
        indent_by(indent);
        printf("cubic_array, %ld x %ld x %ld elements of %s (0x%lx)\n", (long)o->u.cubic.d0,
               (long)o->u.cubic.d1, (long)o->u.cubic.d2, velm::precision_name(o->precision), at);
        int64_t count = 0;
        if (cubic_count_ok(o->u.cubic.d0, o->u.cubic.d1, o->u.cubic.d2, &count) && count <= 100 &&
            o->u.cubic.data)
            print_cubic_elements(o, indent);
        break;
    }
    default: velm::trap(unit, __LINE__); break;
    }
}

} // extern "C"
