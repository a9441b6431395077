#include "band_wire.h"

#include <algorithm>
#include <sstream>

namespace bandtest {

namespace {

using velmtest::is_ack;
using velmtest::text_of;

// Bytes of items of item_size bytes each, reversed item by item when the
// wire is big-endian.
std::string ordered(std::string bytes, size_t item_size, const Wire &wire)
{
    if (wire.big_endian)
        for (size_t k = 0; k + item_size <= bytes.size(); k += item_size)
            std::reverse(bytes.begin() + (long)k, bytes.begin() + (long)(k + item_size));
    return bytes;
}

// 4 bytes for float, int and the parts of complex; 8 for the others.
size_t item_size(int precision)
{
    return precision == VELM_PREC_FLOAT || precision == VELM_PREC_COMPLEX ||
                   precision == VELM_PREC_INT
               ? 4
               : 8;
}

std::string size_field(int64_t value, const Wire &wire)
{
    std::string bytes(wire.size_width, '\0');
    if (wire.size_width == 8) {
        std::memcpy(bytes.data(), &value, 8);
    } else {
        const int32_t v = static_cast<int32_t>(value);
        std::memcpy(bytes.data(), &v, 4);
    }
    return ordered(bytes, (size_t)wire.size_width, wire);
}

int64_t recv_size(velmtest::Connection &c, const Wire &wire)
{
    std::string bytes(wire.size_width, '\0');
    c.recv_bytes(bytes.data(), bytes.size());
    bytes = ordered(bytes, (size_t)wire.size_width, wire);
    if (wire.size_width == 8) {
        int64_t v;
        std::memcpy(&v, bytes.data(), 8);
        return v;
    }
    int32_t v;
    std::memcpy(&v, bytes.data(), 4);
    return v;
}

std::string header_bytes(int32_t kind, int32_t precision, int32_t format_id, const Wire &wire)
{
    const int32_t header[8] = {kind, precision, format_id, 0, 0, 0, 0, 0};
    return ordered(std::string(reinterpret_cast<const char *>(header), sizeof header), 4, wire);
}

} // namespace

std::vector<std::string> handshake(velmtest::Connection &c, const Wire &wire)
{
    std::vector<std::string> names;
    c.request("V1\n");
    c.request(wire.big_endian ? "B\n" : "L\n");
    std::string size_request(1, 'S');
    size_request += std::to_string(wire.size_width);
    size_request += '\n';
    c.request(size_request);
    if (c.request("F\n").starts_with("200")) {
        std::string list((size_t)recv_size(c, wire), '\0');
        c.recv_bytes(list.data(), list.size());
        std::stringstream s(list);
        for (std::string line; std::getline(s, line);) names.push_back(line);
    }
    c.request(wire.origin ? "1\n" : "0\n");
    c.request("C\n");
    c.request("T1\n");
    return names;
}

int format_id(const std::vector<std::string> &formats, const std::string &name)
{
    for (size_t k = 0; k < formats.size(); ++k)
        if (formats[k] == name) return static_cast<int>(k);
    return -1;
}

std::string put_band(velmtest::Connection &c, const std::string &name, const Band &b, int format_id,
                     const Wire &wire)
{
    c.send_block(">" + name + "\n");
    std::string block = c.recv_block();
    if (!is_ack(block)) return text_of(block);
    // Every piece but the last is acknowledged; a refusal comes instead.
    const std::string pieces[] = {header_bytes(16, b.precision, format_id, wire),
                                  size_field(b.rows, wire), size_field(b.cols, wire),
                                  size_field(b.kl, wire), size_field(b.ku, wire)};
    for (const std::string &piece : pieces) {
        c.send_bytes(piece.data(), piece.size());
        if (!is_ack(block = c.recv_block())) return text_of(block);
    }
    const std::string values = ordered(b.values, item_size(b.precision), wire);
    c.send_bytes(values.data(), values.size());
    return c.reply();
}

std::string get_band(velmtest::Connection &c, const std::string &name, Band *b, int32_t *kind,
                     int32_t *format, const Wire &wire)
{
    const std::string r = c.request("<" + name + "\n");
    if (r.compare(0, 3, "200") != 0) return r;
    c.send_ack();
    std::string header(32, '\0');
    if (!c.recv_bytes(header.data(), header.size())) return "closed";
    header = ordered(header, 4, wire);
    int32_t h[8];
    std::memcpy(h, header.data(), sizeof h);
    *kind = h[0];
    *format = h[2];
    b->precision = h[1];
    if (h[0] != 16) return r;
    int64_t rows = 0, cols = 0;
    int64_t *sizes[] = {&rows, &cols, &b->kl, &b->ku};
    for (int64_t *s : sizes) {
        c.send_ack();
        *s = recv_size(c, wire);
    }
    b->rows = static_cast<int32_t>(rows);
    b->cols = static_cast<int32_t>(cols);
    c.send_ack();
    const size_t size = velm_element_size(b->precision);
    b->values.assign((size_t)b->cols * (size_t)b->ld() * size, '\0');
    c.recv_bytes(b->values.data(), b->values.size());
    b->values = ordered(b->values, item_size(b->precision), wire);
    return r;
}

} // namespace bandtest
