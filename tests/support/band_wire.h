// Test helpers: band matrices put to and fetched from a real server over a
// raw connection, in either byte order and size-field width.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "velm_test_server.h"

namespace bandtest {

// What the client announced in its handshake.
struct Wire {
    int size_width = 4;
    bool big_endian = false;
    int origin = 0;
};

// The handshake with the wire's settings; the format names.
std::vector<std::string> handshake(velmtest::Connection &c, const Wire &wire = {});

// Position of a format in the list, -1 if absent.
int format_id(const std::vector<std::string> &formats, const std::string &name);

// A band matrix as it travels: cols x (kl + ku + 1) elements (raw bytes of
// the element type in host order), padding included.
struct Band {
    int32_t precision = VELM_PREC_DOUBLE;
    int32_t rows = 0, cols = 0;
    int64_t kl = 0, ku = 0; // wider than the record so that bad puts can send anything
    std::string values;

    int64_t ld() const { return kl + ku + 1; }
    bool in_band(int64_t i, int64_t j) const
    {
        return i >= 0 && i < rows && j >= 0 && j < cols && i - j <= kl && j - i <= ku;
    }
    size_t offset(int64_t i, int64_t j) const { return (size_t)(j * ld() + ku + i - j); }
    template <class T> T at(int64_t i, int64_t j) const
    {
        T v{};
        std::memcpy(&v, values.data() + offset(i, j) * sizeof(T), sizeof(T));
        return v;
    }
    template <class T> void set(int64_t i, int64_t j, T v)
    {
        std::memcpy(values.data() + offset(i, j) * sizeof(T), &v, sizeof(T));
    }
};

// rows x cols with element (i, j) of the band from f(i, j) and every
// padding slot holding pad.
template <class T, class F>
Band make_band(int32_t precision, int32_t rows, int32_t cols, int32_t kl, int32_t ku, F &&f, T pad)
{
    Band b;
    b.precision = precision;
    b.rows = rows;
    b.cols = cols;
    b.kl = kl;
    b.ku = ku;
    b.values.assign((size_t)cols * (size_t)b.ld() * sizeof(T), '\0');
    for (int64_t j = 0; j < cols; ++j)
        for (int64_t s = 0; s < b.ld(); ++s) {
            const int64_t i = j - ku + s;
            T v = b.in_band(i, j) ? f(i, j) : pad;
            std::memcpy(b.values.data() + ((size_t)(j * b.ld() + s)) * sizeof(T), &v, sizeof(T));
        }
    return b;
}

// A put of b under name: the server's reply text, or the first block that
// came where an ACK was due ("" when the connection closed).
std::string put_band(velmtest::Connection &c, const std::string &name, const Band &b, int format_id,
                     const Wire &wire = {});

// A get of name; b filled when a band matrix follows. kind receives the
// object's kind, format the format id in its header.
std::string get_band(velmtest::Connection &c, const std::string &name, Band *b, int32_t *kind,
                     int32_t *format, const Wire &wire = {});

} // namespace bandtest
