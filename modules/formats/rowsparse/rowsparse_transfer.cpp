// The format's pieces on the wire: nnz as a size field, the row pointers and
// column indices in the client's index origin, then the values. A received
// matrix is checked before anything uses it: row pointers must start at 0,
// never decrease and end at nnz, and every column must lie within the
// matrix; a matrix that breaks this is a failed transfer.
#include <cstdlib>
#include <memory>
#include <vector>

#include "crs_index_checks.h"
#include "rowsparse_format.h"
#include "velm_elements/wire_items.h"

namespace rowsparse {

namespace {

constexpr const char *unit = "rowsparse_format";

struct record_deleter {
    void operator()(crs_record *record) const { release_record(record); }
};
using owned_record = std::unique_ptr<crs_record, record_deleter>;

int recv_values(int sock, void *values, int precision, int32_t nnz)
{
    int bits, per;
    velm_elements::wire_item_layout(precision, &bits, &per);
    const size_t items = (size_t)nnz * (size_t)per;
    if (bits == 32) return recv_32_array(sock, values, items, 0);
    if (bits == 64) return recv_64_array(sock, values, items, 0);
    trap(unit, __LINE__);
    return 0;
}

int send_values(int sock, const void *values, int precision, int32_t nnz)
{
    int bits, per;
    velm_elements::wire_item_layout(precision, &bits, &per);
    const size_t items = (size_t)nnz * (size_t)per;
    if (bits == 32) return send_32_array(sock, values, items, 0);
    if (bits == 64) return send_64_array(sock, values, items, 0);
    trap(unit, __LINE__);
    return 0;
}

} // namespace

int send_record(int sock, velm_object *object);

int proc_recv(int sock, velm_object *object)
{
    const int32_t rows = rows_of(object), cols = cols_of(object);
    int32_t nnz = 0;
    if (recv_size(sock, &nnz) < 0) return -1;
    // Whether the arrays fit is the memory policy's to say, in velm_crs_allocate.
    if (nnz < 0) {
        velm::report_from("rowsparse", "invalid number of entries %d", nnz);
        return -1;
    }
    // Room for the pieces is made before they are asked for: a refusal then
    // comes in place of the acknowledgement.
    owned_record record(velm_crs_allocate(object->precision, rows, nnz));
    if (!record) return -1;
    if (send_ack(sock) < 0) return -1;
    const int origin = velm_get_origin();

    if (recv_32_array(sock, record->row_ptr, (size_t)rows + 1, 0) < 0) return -1;
    if (!take_row_pointers(record->row_ptr, rows, nnz, origin)) {
        velm::report_from("rowsparse", "invalid row pointers");
        return -1;
    }
    if (send_ack(sock) < 0) return -1;

    if (recv_32_array(sock, record->col_idx, (size_t)nnz, 0) < 0) return -1;
    if (!take_columns(record->col_idx, nnz, cols, origin)) {
        velm::report_from("rowsparse", "column index outside the matrix");
        return -1;
    }
    if (send_ack(sock) < 0) return -1;

    if (recv_values(sock, record->values, object->precision, nnz) < 0) return -1;
    object->u.matrix.storage = record.release();
    velm_crs_sort(object);
    return 0;
}

int proc_send(int sock, velm_object *object)
{
    return guarded("rowsparse", -1, [&] { return send_record(sock, object); });
}

int send_record(int sock, velm_object *object)
{
    const crs_record *record = record_of(object);
    const int32_t rows = rows_of(object);
    send_size(sock, &record->nnz);
    recv_ack(sock);
    const int origin = velm_get_origin();
    if (origin == 0) {
        send_32_array(sock, record->row_ptr, (size_t)rows + 1, 0);
        recv_ack(sock);
        send_32_array(sock, record->col_idx, (size_t)record->nnz, 0);
        recv_ack(sock);
    } else {
        // Shifted copies, so that the record itself stays 0-based.
        std::vector<int32_t> shifted(record->row_ptr, record->row_ptr + (size_t)rows + 1);
        for (int32_t &p : shifted) p += origin;
        send_32_array(sock, shifted.data(), shifted.size(), 0);
        recv_ack(sock);
        shifted.assign(record->col_idx, record->col_idx + record->nnz);
        for (int32_t &c : shifted) c += origin;
        send_32_array(sock, shifted.data(), shifted.size(), 0);
        recv_ack(sock);
    }
    send_values(sock, record->values, object->precision, record->nnz);
    return 0;
}

} // namespace rowsparse
