// Test helpers: compressed-row matrices put to and fetched from a real
// server over a raw connection, and dense references to compare them with.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "velm_test_server.h"

namespace crstest {

// A compressed-row matrix as it travels: arrays in the connection's origin,
// values as raw element bytes.
struct Crs {
    int32_t precision = VELM_PREC_DOUBLE;
    int32_t rows = 0, cols = 0;
    std::vector<int32_t> row_ptr{0};
    std::vector<int32_t> col_idx;
    std::string values;
    int32_t nnz() const { return static_cast<int32_t>(col_idx.size()); }

    template <class T> void add(int32_t column, T value)
    {
        col_idx.push_back(column);
        values.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    void end_row() { row_ptr.push_back(nnz()); }
    template <class T> std::vector<T> as() const
    {
        std::vector<T> out(values.size() / sizeof(T));
        if (!out.empty()) std::memcpy(out.data(), values.data(), values.size());
        return out;
    }
};

// Builds rows x cols from (row, column, value) triplets in the given order;
// row-major grouping, columns as listed.
template <class T> struct Triplet {
    int32_t row, col;
    T value;
};
template <class T>
Crs make_crs(int32_t precision, int32_t rows, int32_t cols, const std::vector<Triplet<T>> &entries)
{
    Crs m;
    m.precision = precision;
    m.rows = rows;
    m.cols = cols;
    for (int32_t i = 0; i < rows; ++i) {
        for (const auto &e : entries)
            if (e.row == i) m.add(e.col, e.value);
        m.end_row();
    }
    return m;
}

// The id of "VELM:CRS" in the format list of a handshake, -1 if absent.
int crs_format_id(const std::vector<std::string> &formats);

// A put of m under name: the server's reply text, or the first block that
// came where an ACK was due ("" when the connection closed).
std::string put_crs(velmtest::Connection &c, const std::string &name, const Crs &m, int format_id,
                    int size_width = 4);

// A get of name; m filled when the reply is "200 OK\n" and a CRS matrix
// follows. kind receives the object's kind.
std::string get_crs(velmtest::Connection &c, const std::string &name, Crs *m, int32_t *kind,
                    int size_width = 4);

// A get of a dense matrix: its rows, cols and column-major element bytes.
std::string get_dense(velmtest::Connection &c, const std::string &name, int32_t *rows,
                      int32_t *cols, std::string *bytes);

// Matrix Market file read into a 0-based compressed-row double (or double
// complex, for complex files) matrix, rows in file order.
Crs read_matrix_market(const std::string &path);

// Dense row-major copy of a CRS matrix (later entries in a row overwrite).
template <class T> std::vector<T> dense_of(const Crs &m, int origin = 0)
{
    std::vector<T> out((size_t)m.rows * m.cols);
    const std::vector<T> v = m.as<T>();
    for (int32_t i = 0; i < m.rows; ++i)
        for (int32_t k = m.row_ptr[i] - origin; k < m.row_ptr[i + 1] - origin; ++k)
            out[(size_t)i * m.cols + (m.col_idx[k] - origin)] = v[k];
    return out;
}

} // namespace crstest
