#include "core/transfer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/names.h"
#include "velm/diag.h"

namespace {

constexpr const char *unit = "server";

bool known_precision(int precision)
{
    return velm_element_size(precision) != 0;
}

// Items of 32 or 64 bits per element, and how many per element.
void item_layout(int precision, int *item_bits, int *items_per_element)
{
    switch (precision) {
    case VELM_PREC_FLOAT:
    case VELM_PREC_INT:
        *item_bits = 32;
        *items_per_element = 1;
        break;
    case VELM_PREC_DOUBLE:
    case VELM_PREC_LONG:
        *item_bits = 64;
        *items_per_element = 1;
        break;
    case VELM_PREC_COMPLEX:
        *item_bits = 32;
        *items_per_element = 2;
        break;
    default:
        *item_bits = 64;
        *items_per_element = 2;
        break;
    }
}

int recv_elements(int sock, void *data, int precision, int64_t count)
{
    int bits, per;
    item_layout(precision, &bits, &per);
    size_t items = (size_t)count * per;
    return bits == 32 ? recv_32_array(sock, data, items, 0) : recv_64_array(sock, data, items, 0);
}

int send_elements(int sock, const void *data, int precision, int64_t count)
{
    int bits, per;
    item_layout(precision, &bits, &per);
    size_t items = (size_t)count * per;
    return bits == 32 ? send_32_array(sock, data, items, 0) : send_64_array(sock, data, items, 0);
}

velm_object *scalar_from_dense(const velm_object *dense)
{
    const void *v = static_cast<dense_storage *>(dense->u.matrix.storage)->values;
    switch (dense->precision) {
    case VELM_PREC_FLOAT: return velm_object_new_float(*(const float *)v);
    case VELM_PREC_DOUBLE: return velm_object_new_double(*(const double *)v);
    case VELM_PREC_COMPLEX:
        return velm_object_new_complex(((const float *)v)[0], ((const float *)v)[1]);
    case VELM_PREC_DOUBLE_COMPLEX:
        return velm_object_new_double_complex(((const double *)v)[0], ((const double *)v)[1]);
    case VELM_PREC_INT: return velm_object_new_int(*(const int32_t *)v);
    case VELM_PREC_LONG: return velm_object_new_long(*(const int64_t *)v);
    default: velm::trap(unit, __LINE__); return nullptr;
    }
}

// A received matrix with one row or one column becomes a vector or a scalar,
// read through the dense format. Takes ownership of the matrix.
velm_object *narrow(velm_object *matrix)
{
    const int dense_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    velm_object *dense = matrix;
    if (matrix->format_id != dense_id) {
        const format_proc_table *table = velm_find_format_proc_table(matrix->format_id);
        if (dense_id < 0 || !table || !table->proc_to_dense) {
            velm::error("recv_object: proc_to_dense() not found");
            velm_object_free(matrix);
            return nullptr;
        }
        dense = velm_object_new_matrix(matrix->precision, dense_id, matrix->u.matrix.rows,
                                       matrix->u.matrix.cols);
        if (!dense || table->proc_to_dense(matrix, dense) < 0) {
            velm::error("recv_object: proc_to_dense() failed");
            if (dense) {
                if (dense->u.matrix.storage)
                    velm_object_free(dense);
                else
                    free(dense);
            }
            velm_object_free(matrix);
            return nullptr;
        }
        velm_object_free(matrix);
    }
    const int32_t rows = dense->u.matrix.rows, cols = dense->u.matrix.cols;
    velm_object *result;
    if (rows == 1 && cols == 1) {
        result = scalar_from_dense(dense);
    } else {
        const int32_t n = rows == 1 ? cols : rows;
        result = rows == 1 ? velm_object_new_row_vector(dense->precision, n)
                           : velm_object_new_column_vector(dense->precision, n);
        if (result)
            memcpy(result->u.vector.data,
                   static_cast<dense_storage *>(dense->u.matrix.storage)->values,
                   (size_t)n * velm_element_size(dense->precision));
    }
    velm_object_free(dense);
    return result;
}

velm_object *recv_matrix(int sock, const object_header &h, bool *in_step)
{
    int32_t rows = 0, cols = 0;
    if (recv_size(sock, &rows) < 0 || send_ack(sock) < 0 || recv_size(sock, &cols) < 0 ||
        send_ack(sock) < 0)
        return nullptr;
    if (!known_precision(h.precision)) {
        velm::trap(unit, __LINE__);
        return nullptr;
    }
    const format_proc_table *table = velm_find_format_proc_table(h.format_id);
    if (!table) {
        velm::report_from("recv_object", "proc table not fount");
        return nullptr;
    }
    if (!table->proc_recv) {
        velm::report_from("recv_object", "proc_recv() not defined");
        return nullptr;
    }
    if (rows < 0 || cols < 0) {
        velm::error("recv_object: invalid matrix size %d x %d", rows, cols);
        return nullptr;
    }
    velm_object *m = velm_object_new_matrix(h.precision, h.format_id, rows, cols);
    if (!m) return nullptr;
    if (table->proc_recv(sock, m) < 0) {
        velm::report_from("recv_object", "proc_recv() failed");
        if (m->u.matrix.storage)
            velm_object_free(m);
        else
            free(m);
        return nullptr;
    }
    *in_step = true;
    if (rows == 1 || cols == 1) return narrow(m);
    return m;
}

velm_object *recv_vector(int sock, const object_header &h)
{
    int32_t length = 0;
    if (recv_size(sock, &length) < 0 || send_ack(sock) < 0) return nullptr;
    if (!known_precision(h.precision)) {
        velm::trap(unit, __LINE__);
        return nullptr;
    }
    if (length < 0) {
        velm::error("recv_object: invalid vector length %d", length);
        return nullptr;
    }
    // The memory policy refuses, with its message, what cannot be held.
    velm_object *v = velm_object_new_vector(h.precision, length);
    if (!v) return nullptr;
    v->kind = h.kind;
    if (recv_elements(sock, v->u.vector.data, h.precision, length) < 0) {
        velm_object_free(v);
        return nullptr;
    }
    return v;
}

velm_object *recv_cubic(int sock, const object_header &h)
{
    int32_t d[3] = {0, 0, 0};
    for (int32_t &e : d)
        if (recv_size(sock, &e) < 0 || send_ack(sock) < 0) return nullptr;
    if (!known_precision(h.precision)) {
        velm::trap(unit, __LINE__);
        return nullptr;
    }
    __int128 count = (__int128)d[0] * d[1] * d[2];
    if (d[0] < 0 || d[1] < 0 || d[2] < 0) {
        velm::error("recv_object: invalid cubic array size %d x %d x %d", d[0], d[1], d[2]);
        return nullptr;
    }
    velm_object *c = velm_object_new_cubic_array(h.precision, d[0], d[1], d[2]);
    if (!c) return nullptr;
    if (recv_elements(sock, c->u.cubic.data, h.precision, (int64_t)count) < 0) {
        velm_object_free(c);
        return nullptr;
    }
    return c;
}

} // namespace

namespace velm {

velm_object *recv_object(int sock, bool *in_step)
{
    *in_step = false;
    object_header h;
    if (send_ack(sock) < 0 || recv_32_array(sock, &h, 8, 0) < 0 || send_ack(sock) < 0)
        return nullptr;
    if (h.kind != VELM_KIND_SCALAR && h.kind != VELM_KIND_COLUMN_VECTOR &&
        h.kind != VELM_KIND_ROW_VECTOR && h.kind != VELM_KIND_MATRIX &&
        h.kind != VELM_KIND_CUBIC_ARRAY) {
        trap(unit, __LINE__);
        return nullptr;
    }
    velm_object *o = nullptr;
    switch (h.kind) {
    case VELM_KIND_SCALAR:
        if (!known_precision(h.precision)) {
            trap(unit, __LINE__);
            return nullptr;
        }
        o = velm_object_new_scalar(h.precision);
        if (o && recv_elements(sock, &o->u.scalar, h.precision, 1) < 0) {
            velm_object_free(o);
            o = nullptr;
        }
        break;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR: o = recv_vector(sock, h); break;
    case VELM_KIND_MATRIX: return recv_matrix(sock, h, in_step);
    case VELM_KIND_CUBIC_ARRAY: o = recv_cubic(sock, h); break;
    }
    *in_step = o != nullptr;
    return o;
}

int send_object(int sock, const velm_object *o)
{
    recv_ack(sock);
    object_header h = {o->kind, o->precision, o->format_id, {0, 0, 0, 0, 0}};
    send_32_array(sock, &h, 8, 0);
    recv_ack(sock);
    switch (o->kind) {
    case VELM_KIND_SCALAR:
        if (!known_precision(o->precision)) break;
        send_elements(sock, &o->u.scalar, o->precision, 1);
        return 0;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        send_size(sock, &o->u.vector.length);
        recv_ack(sock);
        if (!known_precision(o->precision)) break;
        send_elements(sock, o->u.vector.data, o->precision, o->u.vector.length);
        return 0;
    case VELM_KIND_MATRIX: {
        send_size(sock, &o->u.matrix.rows);
        recv_ack(sock);
        send_size(sock, &o->u.matrix.cols);
        recv_ack(sock);
        const format_proc_table *table = velm_find_format_proc_table(o->format_id);
        if (!table) return -1;
        if (!table->proc_send) {
            velm::print_raw("proc_send() not defined (fatal)\n");
            return -1;
        }
        if (table->proc_send(sock, const_cast<velm_object *>(o)) < 0) {
            velm::print_raw("proc_send() failed (fatal)\n");
            return -1;
        }
        return 0;
    }
    case VELM_KIND_CUBIC_ARRAY: {
        const int32_t d[3] = {o->u.cubic.d0, o->u.cubic.d1, o->u.cubic.d2};
        for (const int32_t &e : d) {
            send_size(sock, &e);
            recv_ack(sock);
        }
        if (!known_precision(o->precision)) break;
        send_elements(sock, o->u.cubic.data, o->precision, (int64_t)d[0] * d[1] * d[2]);
        return 0;
    }
    default: break;
    }
    trap(unit, __LINE__);
    return 0;
}

} // namespace velm
