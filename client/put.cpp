// VELM_PUT: one value into a server variable.
#include <cstdio>
#include <cstring>
#include <string>

#include "connection.h"
#include "trace.h"
#include "value_layout.h"
#include "variable_name.h"
#include "velm/client.h"
#include "wire.h"

using namespace velm::client;

namespace {

// Sets format_id from format_name; prints why when the name will not do.
bool resolve_matrix_format(client_object &obj)
{
    // A null name becomes an empty string, so the %s in the messages below gets a valid pointer.
    const char *name = obj.format_name ? obj.format_name : "";
    if (matrix_format_of(name) == MatrixFormat::other) {
        std::fprintf(stderr, "Error: unsupported format: \"%s\"\n", name);
        return false;
    }
    // Overwrites the id in the caller's object; put copies that field to the server as part of the
    // header.
    obj.format_id = format_id_of(name);
    if (obj.format_id < 0) {
        std::fprintf(stderr, "Error: unknown format: \"%s\"\n", name);
        return false;
    }
    return true;
}

// Gate before any traffic: element_count gives 0 for a kind it does not know, so the size check in
// put would let such an object through and send_sizes would fail only after the header had gone
// out.
bool known_kind(int32_t kind)
{
    switch (kind) {
    case VELM_KIND_SCALAR:
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_MATRIX:
    case VELM_KIND_CUBIC_ARRAY: return true;
    default: return false;
    }
}

// format_name may be null for kinds other than matrix; matrix_format_of turns that into other,
// which element_count ignores for those kinds.
Shape shape_of(const client_object &obj)
{
    return Shape{obj.kind,
                 matrix_format_of(obj.format_name),
                 obj.vector_length,
                 obj.rows,
                 obj.cols,
                 obj.kl,
                 obj.ku,
                 obj.nnz};
}

bool send_acked_size(int32_t value)
{
    return send_size(value) && recv_ack();
}

bool send_acked_array(const void *data, std::size_t bytes)
{
    return send_bytes(data, bytes) && recv_ack();
}

// The pieces between the header and the element array.
bool send_sizes(const client_object &obj, MatrixFormat format)
{
    switch (obj.kind) {
    case VELM_KIND_SCALAR: return true;
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR: return send_acked_size(obj.vector_length);
    case VELM_KIND_MATRIX:
        if (!send_acked_size(obj.rows) || !send_acked_size(obj.cols)) return false;
        switch (format) {
        case MatrixFormat::crs:
            // The row pointers are one more than the rows, 4 bytes each: rows 3 and nnz 5 send 16
            // bytes, then 20. Widening before the + 1 keeps the largest int32_t from overflowing,
            // and put has already refused negative rows and nnz through element_count.
            return send_acked_size(obj.nnz) &&
                   send_acked_array(obj.row_ptr, (std::size_t(obj.rows) + 1) * 4) &&
                   send_acked_array(obj.col_idx, std::size_t(obj.nnz) * 4);
        case MatrixFormat::band: return send_acked_size(obj.kl) && send_acked_size(obj.ku);
        default: return true;
        }
    case VELM_KIND_CUBIC_ARRAY:
        // A cubic array keeps its first dimension in kl; element_count multiplies the same three
        // fields.
        return send_acked_size(obj.kl) && send_acked_size(obj.rows) && send_acked_size(obj.cols);
    }
    return false;
}

int put(const char *name, client_object &obj)
{
    if (!connection_ready() || !variable_name_fits(name)) return -1;
    // Must run before the header is copied, since it fills in format_id.
    if (obj.kind == VELM_KIND_MATRIX && !resolve_matrix_format(obj)) return -1;
    int element_size = velm_element_size(obj.precision);
    if (!known_kind(obj.kind) || element_size == 0) {
        report_impossible_case(__LINE__);
        return -1;
    }
    const Shape shape = shape_of(obj);
    // Sizes are checked before the request goes out, so a refusal here leaves the connection
    // between requests. A dense 2 x 3 matrix of 8-byte elements gives count 6 and bytes 48.
    auto count = element_count(shape);
    auto bytes = count ? byte_count(*count, element_size) : std::nullopt;
    if (!bytes) {
        std::fprintf(stderr, "Error: negative or too large size in put of \"%s\"\n", name);
        return -1;
    }

    std::string request = std::string(">") + name + "\n";
    if (!send_request(request)) return -1;
    trace("Request: %s", request.c_str());
    object_header header;
    // The header is the leading part of client_object, copied as raw bytes; the assertions on the
    // offsets below keep the two layouts in step.
    std::memcpy(&header, &obj, sizeof header);
    if (!recv_ack() || !send_bytes(&header, sizeof header) || !recv_ack()) return -1;
    // The elements are the one piece with no ACK after it: the next block read is the final reply,
    // and waiting for an ACK here would consume it.
    if (!send_sizes(obj, shape.format) || !send_bytes(obj.data, *bytes)) return -1;
    return recv_accepting_reply("put data") ? 0 : -1;
}

} // namespace

static_assert(offsetof(client_object, kind) == offsetof(object_header, kind));
static_assert(offsetof(client_object, precision) == offsetof(object_header, precision));
static_assert(offsetof(client_object, format_id) == offsetof(object_header, format_id));
static_assert(offsetof(client_object, reserved) == offsetof(object_header, reserved));
static_assert(offsetof(client_object, data) == sizeof(object_header));

extern "C" int VELM_PUT(const char *name, client_object *obj)
{
    if (!obj) return -1;
    // Building the request string can throw, and an exception must not escape into a C caller.
    try {
        return put(name, *obj);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Error: out of memory\n");
        return -1;
    }
}
