#include "crs_wire.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace crstest {

namespace {

using velmtest::is_ack;
using velmtest::text_of;

void send_size(velmtest::Connection &c, int64_t value, int width)
{
    if (width == 8) {
        c.send_bytes(&value, 8);
    } else {
        const int32_t v = static_cast<int32_t>(value);
        c.send_bytes(&v, 4);
    }
}

int64_t recv_size(velmtest::Connection &c, int width)
{
    if (width == 8) {
        int64_t v = 0;
        c.recv_bytes(&v, 8);
        return v;
    }
    int32_t v = 0;
    c.recv_bytes(&v, 4);
    return v;
}

} // namespace

int crs_format_id(const std::vector<std::string> &formats)
{
    for (size_t k = 0; k < formats.size(); ++k)
        if (formats[k] == "VELM:CRS") return static_cast<int>(k);
    return -1;
}

std::string put_crs(velmtest::Connection &c, const std::string &name, const Crs &m, int format_id,
                    int size_width)
{
    c.send_block(">" + name + "\n");
    std::string block = c.recv_block();
    if (!is_ack(block)) return text_of(block);
    const int32_t header[8] = {VELM_KIND_MATRIX, m.precision, format_id, 0, 0, 0, 0, 0};
    c.send_bytes(header, sizeof header);
    // Every piece but the last is acknowledged; a refusal comes instead.
    auto piece = [&](const void *data, size_t bytes) {
        c.send_bytes(data, bytes);
        block = c.recv_block();
        return is_ack(block);
    };
    if (!is_ack(block = c.recv_block())) return text_of(block);
    int64_t sizes[3] = {m.rows, m.cols, m.nnz()};
    for (int64_t s : sizes) {
        send_size(c, s, size_width);
        if (!is_ack(block = c.recv_block())) return text_of(block);
    }
    if (!piece(m.row_ptr.data(), m.row_ptr.size() * 4)) return text_of(block);
    if (!piece(m.col_idx.data(), m.col_idx.size() * 4)) return text_of(block);
    c.send_bytes(m.values.data(), m.values.size());
    return c.reply();
}

std::string get_crs(velmtest::Connection &c, const std::string &name, Crs *m, int32_t *kind,
                    int size_width)
{
    const std::string r = c.request("<" + name + "\n");
    if (r.compare(0, 3, "200") != 0) return r;
    c.send_ack();
    int32_t header[8];
    if (!c.recv_bytes(header, sizeof header)) return "closed";
    *kind = header[0];
    m->precision = header[1];
    if (header[0] != 16) return r;
    c.send_ack();
    m->rows = static_cast<int32_t>(recv_size(c, size_width));
    c.send_ack();
    m->cols = static_cast<int32_t>(recv_size(c, size_width));
    c.send_ack();
    const int64_t nnz = recv_size(c, size_width);
    c.send_ack();
    m->row_ptr.assign(m->rows + 1, 0);
    c.recv_bytes(m->row_ptr.data(), m->row_ptr.size() * 4);
    c.send_ack();
    m->col_idx.assign(nnz, 0);
    c.recv_bytes(m->col_idx.data(), m->col_idx.size() * 4);
    c.send_ack();
    m->values.assign((size_t)nnz * velm_element_size(m->precision), '\0');
    c.recv_bytes(m->values.data(), m->values.size());
    return r;
}

std::string get_dense(velmtest::Connection &c, const std::string &name, int32_t *rows,
                      int32_t *cols, std::string *bytes)
{
    velmtest::Connection::Value v;
    const std::string r = c.get_dense(name, &v);
    if (!r.starts_with("200")) return r;
    *rows = v.dims[0];
    *cols = v.dims[1];
    *bytes = std::move(v.bytes);
    return r;
}

Crs read_matrix_market(const std::string &path)
{
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string line;
    std::getline(in, line);
    const bool complex = line.find("complex") != std::string::npos;
    const bool symmetric = line.find(" symmetric") != std::string::npos;
    while (std::getline(in, line) && !line.empty() && line[0] == '%') {}
    int64_t rows = 0, cols = 0, entries = 0;
    std::istringstream(line) >> rows >> cols >> entries;
    struct entry {
        int32_t i, j;
        double re, im;
    };
    std::vector<entry> all;
    for (int64_t k = 0; k < entries && std::getline(in, line); ++k) {
        entry e{};
        std::istringstream s(line);
        s >> e.i >> e.j >> e.re;
        if (complex) s >> e.im;
        --e.i, --e.j;
        all.push_back(e);
        if (symmetric && e.i != e.j) all.push_back({e.j, e.i, e.re, e.im});
    }
    Crs m;
    m.precision = complex ? VELM_PREC_DOUBLE_COMPLEX : VELM_PREC_DOUBLE;
    m.rows = static_cast<int32_t>(rows);
    m.cols = static_cast<int32_t>(cols);
    std::vector<std::vector<entry>> by_row(rows);
    for (const entry &e : all) by_row[e.i].push_back(e);
    for (const auto &row : by_row) {
        for (const entry &e : row) {
            m.col_idx.push_back(e.j);
            m.values.append(reinterpret_cast<const char *>(&e.re), 8);
            if (complex) m.values.append(reinterpret_cast<const char *>(&e.im), 8);
        }
        m.end_row();
    }
    return m;
}

} // namespace crstest
