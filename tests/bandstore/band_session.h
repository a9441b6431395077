// Test fixture: a real server that prefers bandstore, one raw connection,
// and helpers to put band, compressed-row and other values, run statements
// and fetch results.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "band_wire.h"
#include "crs_session.h"

namespace bandtest {

using cf = std::complex<float>;
using cd = std::complex<double>;

using velmtest::scalar_of;
using velmtest::vector_of;

class BandSession : public testing::Test {
public:
    explicit BandSession(velmtest::ServerOptions options = {}) : server(std::move(options)) {}
    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        connect();
        exec("prefer bandstore");
    }
    void TearDown() override
    {
        if (HasFailure()) std::cerr << "server stderr:\n" << server.err();
    }
    void connect(const Wire &w = {})
    {
        wire = w;
        conn = std::make_unique<velmtest::Connection>(server.port());
        ASSERT_TRUE(conn->ok());
        formats = handshake(*conn, wire);
        band_id = format_id(formats, "VELM:Band");
        crs_id = format_id(formats, "VELM:CRS");
        dense_id = format_id(formats, "VELM:dense (column major)");
        ASSERT_GE(band_id, 0);
    }
    void put(const std::string &name, const Band &b)
    {
        ASSERT_EQ(put_band(*conn, name, b, band_id, wire), "200 OK\n") << name;
    }
    void put(const std::string &name, const crstest::Crs &m)
    {
        ASSERT_EQ(crstest::put_crs(*conn, name, m, crs_id), "200 OK\n") << name;
    }
    void put_value(const std::string &name, const velmtest::Connection::Value &v)
    {
        ASSERT_EQ(conn->put(name, v), "200 OK\n") << name;
    }
    void exec(const std::string &text) { ASSERT_EQ(conn->exec(text), "200 OK\n") << text; }
    // A band matrix result; fails the test when name holds something else.
    Band band(const std::string &name)
    {
        Band b;
        int32_t kind = 0, format = -1;
        EXPECT_EQ(get_band(*conn, name, &b, &kind, &format, wire), "200 OK\n") << name;
        EXPECT_EQ(kind, VELM_KIND_MATRIX) << name;
        EXPECT_EQ(format, band_id) << name;
        return b;
    }
    crstest::Crs crs(const std::string &name) { return crstest::fetch_matrix(*conn, name); }
    velmtest::Connection::Value value(const std::string &name)
    {
        return crstest::fetch_value(*conn, name);
    }
    // A statement that must fail, assigning nothing to target, with message
    // on standard error (searched in what came after the statement was sent).
    void expect_failure(const std::string &text, const std::string &target,
                        const std::string &message)
    {
        const size_t before = server.err().size();
        exec(text);
        EXPECT_EQ(conn->request("<" + target + "\n"), "404 Not Found\n") << text;
        if (!message.empty()) {
            EXPECT_NE(server.err().find(message, before), std::string::npos)
                << text << "\nstderr:\n"
                << server.err().substr(before);
        }
    }
    // What the server wrote on standard error after offset.
    std::string err_since(size_t offset) { return server.err().substr(offset); }

    // A dense matrix from column-major elements.
    template <class T>
    velmtest::Connection::Value dense_of(int precision, int32_t rows, int32_t cols,
                                         const std::vector<T> &x)
    {
        velmtest::Connection::Value v;
        v.kind = VELM_KIND_MATRIX;
        v.precision = precision;
        v.format_id = dense_id;
        v.dims = {rows, cols};
        v.bytes.assign(reinterpret_cast<const char *>(x.data()), x.size() * sizeof(T));
        return v;
    }

    velmtest::Server server;
    std::unique_ptr<velmtest::Connection> conn;
    Wire wire;
    std::vector<std::string> formats;
    int band_id = -1, crs_id = -1, dense_id = -1;
};

// A server that admits 64 MB for all values together.
class LimitedBandSession : public BandSession {
public:
    LimitedBandSession() : BandSession(limited()) {}
    static velmtest::ServerOptions limited()
    {
        velmtest::ServerOptions o;
        o.env = {{"VELM_MEMORY_LIMIT", "64M"}};
        return o;
    }
};

template <class T> std::vector<T> elements_of(const std::string &bytes)
{
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

// Dense column-major copy of the band part of b (zeros elsewhere).
template <class T> std::vector<T> dense_of(const Band &b)
{
    std::vector<T> out((size_t)b.rows * b.cols);
    for (int64_t j = 0; j < b.cols; ++j)
        for (int64_t i = 0; i < b.rows; ++i)
            if (b.in_band(i, j)) out[(size_t)(i + (int64_t)b.rows * j)] = b.at<T>(i, j);
    return out;
}

} // namespace bandtest
