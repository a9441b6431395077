// Test fixture: a real server with one raw connection, and helpers to put
// values, run statements and fetch compressed-row results.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "crs_wire.h"

namespace crstest {

// The compressed-row matrix under name; another reply or kind fails the test.
inline Crs fetch_matrix(velmtest::Connection &conn, const std::string &name)
{
    Crs m;
    int32_t kind = 0;
    EXPECT_EQ(get_crs(conn, name, &m, &kind), "200 OK\n") << name;
    EXPECT_EQ(kind, VELM_KIND_MATRIX) << name;
    return m;
}

// The value under name; another reply fails the test.
inline velmtest::Connection::Value fetch_value(velmtest::Connection &conn, const std::string &name)
{
    velmtest::Connection::Value v;
    EXPECT_EQ(conn.get(name, &v), "200 OK\n") << name;
    return v;
}

class CrsSession : public testing::Test {
public:
    explicit CrsSession(velmtest::ServerOptions options = {}) : server(std::move(options)) {}
    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        conn = std::make_unique<velmtest::Connection>(server.port());
        ASSERT_TRUE(conn->ok());
        formats = conn->handshake();
        format_id = crs_format_id(formats);
        ASSERT_GE(format_id, 0);
    }
    void TearDown() override
    {
        if (HasFailure()) std::cerr << "server stderr:\n" << server.err();
    }
    void put(const std::string &name, const Crs &m)
    {
        ASSERT_EQ(put_crs(*conn, name, m, format_id), "200 OK\n") << name;
    }
    void put_value(const std::string &name, const velmtest::Connection::Value &v)
    {
        ASSERT_EQ(conn->put(name, v), "200 OK\n") << name;
    }
    void exec(const std::string &text) { ASSERT_EQ(conn->exec(text), "200 OK\n") << text; }
    // A CRS matrix result; fails the test when name holds something else.
    Crs matrix(const std::string &name) { return fetch_matrix(*conn, name); }
    velmtest::Connection::Value value(const std::string &name) { return fetch_value(*conn, name); }
    bool assigned(const std::string &name)
    {
        return conn->request("<" + name + "\n") != "404 Not Found\n" ? (reconnect(), true) : false;
    }
    void reconnect()
    {
        conn = std::make_unique<velmtest::Connection>(server.port());
        conn->handshake();
    }
    // A statement that must fail with the given line on standard error
    // (looked for in what the server wrote after the statement was sent).
    void expect_failure(const std::string &text, const std::string &target,
                        const std::string &message)
    {
        const size_t before = server.err().size();
        exec(text);
        EXPECT_EQ(conn->request("<" + target + "\n"), "404 Not Found\n") << text;
        EXPECT_NE(server.err().find(message, before), std::string::npos) << text << "\nstderr:\n"
                                                                         << server.err();
    }

    // A dense double matrix from its column-major elements.
    velmtest::Connection::Value dense_matrix(int32_t rows, int32_t cols,
                                             const std::vector<double> &x)
    {
        velmtest::Connection::Value v;
        v.kind = VELM_KIND_MATRIX;
        v.precision = VELM_PREC_DOUBLE;
        for (size_t k = 0; k < formats.size(); ++k)
            if (formats[k] == "VELM:dense (column major)") v.format_id = (int32_t)k;
        v.dims = {rows, cols};
        v.bytes.assign(reinterpret_cast<const char *>(x.data()), x.size() * sizeof(double));
        return v;
    }

    velmtest::Server server;
    std::unique_ptr<velmtest::Connection> conn;
    std::vector<std::string> formats;
    int format_id = -1;
};

using velmtest::scalar_of;
using velmtest::values_as;
using velmtest::vector_of;

} // namespace crstest
