// VELM_GET: one server variable into a client_object.
#include "get.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "connection.h"
#include "trace.h"
#include "variable_name.h"
#include "wire.h"

namespace velm::client {
namespace {

// What the server announced before the element array.
struct Incoming {
    object_header header{};
    Shape shape;
    const char *format_name = nullptr;
};

// An array the value is received into: the caller's, one allocated here
// (released unless the get succeeds), or none, when the bytes are dropped.
class Destination {
public:
    Destination() = default;
    Destination(const Destination &) = delete;
    Destination &operator=(const Destination &) = delete;
    ~Destination()
    {
        if (owned_) std::free(ptr_);
    }

    void use_callers(void *ptr) { ptr_ = ptr; }

    // false when memory is exhausted; the bytes are then dropped.
    bool allocate(std::size_t bytes)
    {
        ptr_ = std::malloc(bytes ? bytes : 1);
        owned_ = ptr_ != nullptr;
        return owned_;
    }

    void *get() const { return ptr_; }

    void *release()
    {
        owned_ = false;
        return ptr_;
    }

private:
    void *ptr_ = nullptr;
    bool owned_ = false;
};

bool refuse_size(const char *name, int32_t value)
{
    std::fprintf(stderr, "Error: get of \"%s\": the server sent the size %d\n", name, value);
    mark_connection_unusable();
    return false;
}

bool recv_checked_size(const char *name, int32_t &value)
{
    if (!recv_size(value)) return false;
    if (value < 0) return refuse_size(name, value);
    return send_ack();
}

// The pieces between the header and the arrays. false leaves the
// connection unusable, except for a kind that carries nothing more.
bool recv_sizes(const char *name, Incoming &in)
{
    Shape &s = in.shape;
    s.kind = in.header.kind;
    switch (s.kind) {
    case VELM_KIND_SCALAR: return true;
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR: return recv_checked_size(name, s.vector_length);
    case VELM_KIND_MATRIX:
        in.format_name = velm_get_format_name(in.header.format_id);
        if (!in.format_name) {
            std::fprintf(stderr, "Error: unknown format: %d\n", in.header.format_id);
            mark_connection_unusable();
            return false;
        }
        if (!recv_checked_size(name, s.rows) || !recv_checked_size(name, s.cols)) return false;
        s.format = matrix_format_of(in.format_name);
        switch (s.format) {
        case MatrixFormat::crs: return recv_checked_size(name, s.nnz);
        case MatrixFormat::band:
            return recv_checked_size(name, s.kl) && recv_checked_size(name, s.ku);
        case MatrixFormat::dense: return true;
        case MatrixFormat::other:
            std::fprintf(stderr, "Error: unknown format: \"%s\"\n", in.format_name);
            mark_connection_unusable();
            return false;
        }
        return false;
    case VELM_KIND_CUBIC_ARRAY:
        return recv_checked_size(name, s.kl) && recv_checked_size(name, s.rows) &&
               recv_checked_size(name, s.cols);
    default:
        // The server sends nothing after the header of a kind it cannot
        // transfer, so the connection stays in step.
        report_impossible_case(__LINE__);
        return false;
    }
}

// Prepares dst for an array of bytes: the caller's array when given,
// otherwise a new one; with drop set, or when memory runs out, none.
// Returns false only after reporting exhausted memory.
bool prepare(Destination &dst, void *callers, std::size_t bytes, bool drop,
             const char *out_of_memory)
{
    if (drop) return true;
    if (callers) {
        dst.use_callers(callers);
        return true;
    }
    if (dst.allocate(bytes)) return true;
    std::fprintf(stderr, "Error: out of memory: %s\n", out_of_memory);
    return false;
}

std::string describe(const Incoming &in)
{
    switch (in.shape.kind) {
    case VELM_KIND_SCALAR: return "scalar";
    case VELM_KIND_ROW_VECTOR: return "row vector";
    case VELM_KIND_COLUMN_VECTOR: return "column vector";
    case VELM_KIND_MATRIX: return std::string("matrix in \"") + in.format_name + "\" format";
    case VELM_KIND_CUBIC_ARRAY: return "cubic array";
    default: return "value of unknown kind";
    }
}

void commit(client_object &obj, const Incoming &in, Destination &data, Destination &rows,
            Destination &cols)
{
    std::memcpy(&obj, &in.header, sizeof in.header);
    const Shape &s = in.shape;
    switch (s.kind) {
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_COLUMN_VECTOR: obj.vector_length = s.vector_length; break;
    case VELM_KIND_MATRIX:
        obj.format_name = in.format_name;
        obj.rows = s.rows;
        obj.cols = s.cols;
        if (s.format == MatrixFormat::crs) {
            obj.nnz = s.nnz;
            obj.row_ptr = static_cast<int32_t *>(rows.release());
            obj.col_idx = static_cast<int32_t *>(cols.release());
        } else if (s.format == MatrixFormat::band) {
            obj.kl = s.kl;
            obj.ku = s.ku;
        }
        break;
    case VELM_KIND_CUBIC_ARRAY:
        obj.kl = s.kl;
        obj.rows = s.rows;
        obj.cols = s.cols;
        break;
    }
    obj.data = data.release();
}

int get(client_object &obj, const char *name, Acceptor accept)
{
    if (!connection_ready() || !variable_name_fits(name)) return -1;
    std::string request = std::string("<") + name + "\n";
    if (!send_request(request)) return -1;
    trace("Request: %s", request.c_str());
    if (!recv_accepting_reply("get data")) return -1;

    Incoming in;
    if (!send_ack() || !recv_bytes(&in.header, sizeof in.header) || !send_ack()) return -1;
    if (!recv_sizes(name, in)) return -1;

    // From here on every byte count is known, so a refusal or exhausted
    // memory drops the rest of the value and keeps the connection in step.
    bool drop = false;
    if (accept && !accept(in.shape.kind, in.shape.format)) {
        std::fprintf(stderr, "Error: cannot get \"%s\" here: it holds a %s\n", name,
                     describe(in).c_str());
        drop = true;
    }
    bool failed = drop;

    Destination row_ptr, col_idx, data;
    if (in.shape.kind == VELM_KIND_MATRIX && in.shape.format == MatrixFormat::crs) {
        // rows + 1 and nnz are at most 2^31, so the byte counts fit.
        std::size_t row_bytes = (std::size_t(in.shape.rows) + 1) * 4;
        std::size_t index_bytes = std::size_t(in.shape.nnz) * 4;
        bool callers = obj.data != nullptr;
        if (!prepare(row_ptr, callers ? obj.row_ptr : nullptr, row_bytes, failed, "row"))
            failed = true;
        if (!recv_bytes(row_ptr.get(), row_bytes) || !send_ack()) return -1;
        if (!prepare(col_idx, callers ? obj.col_idx : nullptr, index_bytes, failed, "index"))
            failed = true;
        if (!recv_bytes(col_idx.get(), index_bytes) || !send_ack()) return -1;
    }

    int element_size = velm_element_size(in.header.precision);
    if (element_size == 0) {
        // The server sends no elements in a precision it does not know.
        report_impossible_case(__LINE__);
        return -1;
    }
    auto count = element_count(in.shape);
    auto bytes = count ? byte_count(*count, element_size) : std::nullopt;
    if (!bytes) {
        std::fprintf(stderr, "Error: get of \"%s\": the value is too large\n", name);
        mark_connection_unusable();
        return -1;
    }
    if (!prepare(data, obj.data, *bytes, failed, "v")) failed = true;
    if (!recv_bytes(data.get(), *bytes)) return -1;
    if (failed) return -1;
    commit(obj, in, data, row_ptr, col_idx);
    return 0;
}

} // namespace

int get_value(client_object &obj, const char *name, Acceptor accept)
{
    try {
        return get(obj, name, accept);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Error: out of memory\n");
        mark_connection_unusable();
        return -1;
    }
}

} // namespace velm::client

extern "C" int VELM_GET(client_object *obj, const char *name)
{
    if (!obj) return -1;
    return velm::client::get_value(*obj, name, nullptr);
}
