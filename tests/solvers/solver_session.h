// Test fixture for the solver modules: a real server with the default
// modules, one raw connection, and helpers to put dense and compressed-row
// matrices and vectors, run statements, fetch results and snapshots, and
// read what a statement printed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "crs_wire.h"
#include "velm_test_server.h"

namespace solvertest {

using Value = velmtest::Connection::Value;
using crstest::Crs;

// Column-major dense matrix of doubles.
struct Dense {
    int32_t rows = 0, cols = 0;
    std::vector<double> a;
    double at(int32_t i, int32_t j) const { return a[size_t(i) + size_t(rows) * j]; }
};

// From rows given row by row.
inline Dense dense_rows(const std::vector<std::vector<double>> &rows)
{
    Dense d;
    d.rows = int32_t(rows.size());
    d.cols = int32_t(rows.front().size());
    d.a.resize(size_t(d.rows) * d.cols);
    for (int32_t i = 0; i < d.rows; ++i)
        for (int32_t j = 0; j < d.cols; ++j) d.a[size_t(i) + size_t(d.rows) * j] = rows[i][j];
    return d;
}

// The same matrix in compressed rows, every entry stored, zeros too.
inline Crs crs_of(const Dense &d)
{
    Crs m;
    m.rows = d.rows;
    m.cols = d.cols;
    for (int32_t i = 0; i < d.rows; ++i) {
        for (int32_t j = 0; j < d.cols; ++j) m.add(j, d.at(i, j));
        m.end_row();
    }
    return m;
}

inline std::vector<double> multiply(const Dense &A, const std::vector<double> &x)
{
    std::vector<double> y(A.rows);
    for (int32_t j = 0; j < A.cols; ++j)
        for (int32_t i = 0; i < A.rows; ++i) y[i] += A.at(i, j) * x[j];
    return y;
}

// ||b - A x|| / ||b||.
inline double relative_residual(const Dense &A, const std::vector<double> &b,
                                const std::vector<double> &x)
{
    const std::vector<double> Ax = multiply(A, x);
    double rr = 0, bb = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        rr += (b[i] - Ax[i]) * (b[i] - Ax[i]);
        bb += b[i] * b[i];
    }
    return std::sqrt(rr / bb);
}

// The numbers k of the lines "iter: %5d  residual = %e" in text, in order.
inline std::vector<int> iteration_numbers(const std::string &text)
{
    static const std::regex line(R"(iter: +(\d+)  residual = \S+)");
    std::vector<int> k;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it)
        k.push_back(std::stoi((*it)[1]));
    return k;
}

inline std::vector<int> one_to(int n)
{
    std::vector<int> k(size_t(n > 0 ? n : 0));
    for (int i = 0; i < n; ++i) k[size_t(i)] = i + 1;
    return k;
}

inline int count_of(const std::string &text, const std::string &what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class SolverSession : public testing::Test {
public:
    explicit SolverSession(velmtest::ServerOptions options = {}) : server(std::move(options)) {}

    void SetUp() override
    {
        ASSERT_TRUE(server.started()) << server.err();
        connect();
        ASSERT_GE(crs_id, 0);
        ASSERT_GE(dense_id, 0);
    }
    void TearDown() override
    {
        if (HasFailure()) std::cerr << "server stderr:\n" << server.err();
    }

    void connect()
    {
        conn = std::make_unique<velmtest::Connection>(server.port());
        ASSERT_TRUE(conn->ok());
        const std::vector<std::string> formats = conn->handshake();
        crs_id = crstest::crs_format_id(formats);
        for (size_t k = 0; k < formats.size(); ++k)
            if (formats[k] == "VELM:dense (column major)") dense_id = int(k);
    }

    void put(const std::string &name, const Value &v)
    {
        ASSERT_EQ(conn->put(name, v), "200 OK\n") << name;
    }
    void put(const std::string &name, const Crs &m)
    {
        ASSERT_EQ(crstest::put_crs(*conn, name, m, crs_id), "200 OK\n") << name;
    }
    void put(const std::string &name, const Dense &d, int precision = VELM_PREC_DOUBLE)
    {
        Value v;
        v.kind = VELM_KIND_MATRIX;
        v.precision = precision;
        v.format_id = dense_id;
        v.dims = {d.rows, d.cols};
        if (precision == VELM_PREC_FLOAT) {
            const std::vector<float> f(d.a.begin(), d.a.end());
            v.bytes.assign(reinterpret_cast<const char *>(f.data()), f.size() * sizeof(float));
        } else {
            v.bytes.assign(reinterpret_cast<const char *>(d.a.data()), d.a.size() * sizeof(double));
        }
        put(name, v);
    }
    void put(const std::string &name, const std::vector<double> &x, bool row = false)
    {
        put(name, velmtest::vector_double(x, row));
    }

    // Runs statements; returns what the server printed on standard output
    // while it ran them.
    std::string exec(const std::string &text)
    {
        const size_t before = server.out().size();
        EXPECT_EQ(conn->exec(text), "200 OK\n") << text;
        sync();
        return server.out().substr(before);
    }
    // Standard error written by the statements.
    std::string exec_err(const std::string &text)
    {
        const size_t before = server.err().size();
        exec(text);
        return server.err().substr(before);
    }
    // A request answered after everything sent before it has run.
    void sync() { conn->request("V1\n"); }

    Value value(const std::string &name)
    {
        Value v;
        EXPECT_EQ(conn->get(name, &v), "200 OK\n") << name;
        return v;
    }
    std::vector<double> doubles(const std::string &name)
    {
        const Value v = value(name);
        EXPECT_EQ(v.precision, VELM_PREC_DOUBLE) << name;
        return velmtest::as_doubles(v.bytes);
    }
    Dense dense(const std::string &name)
    {
        Dense d;
        std::string bytes;
        EXPECT_EQ(crstest::get_dense(*conn, name, &d.rows, &d.cols, &bytes), "200 OK\n") << name;
        d.a = velmtest::as_doubles(bytes);
        return d;
    }
    bool assigned(const std::string &name)
    {
        if (conn->request("<" + name + "\n") == "404 Not Found\n") return false;
        connect();
        return true;
    }
    // Everything a get of name shows, to compare before and after.
    std::string snapshot(const std::string &name)
    {
        Value v;
        const std::string reply = conn->get(name, &v);
        if (reply != "200 OK\n") return reply;
        std::ostringstream s;
        s << v.kind << ' ' << v.precision << ' ' << v.format_id << ' ';
        if (v.kind != VELM_KIND_MATRIX) {
            for (int32_t d : v.dims) s << d << ' ';
            return s.str() + v.bytes;
        }
        connect(); // the get above stopped after the header
        if (v.format_id == crs_id) {
            Crs m;
            int32_t kind = 0;
            crstest::get_crs(*conn, name, &m, &kind);
            s << m.rows << ' ' << m.cols << ' ';
            for (int32_t p : m.row_ptr) s << p << ' ';
            for (int32_t c : m.col_idx) s << c << ' ';
            return s.str() + m.values;
        }
        int32_t rows = 0, cols = 0;
        std::string bytes;
        crstest::get_dense(*conn, name, &rows, &cols, &bytes);
        s << rows << ' ' << cols << ' ';
        return s.str() + bytes;
    }

    // A statement that must fail with message on standard error, leave
    // target unassigned and every name in kept as it was; returns what the
    // statement wrote on standard error.
    std::string expect_failure(const std::string &text, const std::string &target,
                               const std::string &message,
                               const std::vector<std::string> &kept = {})
    {
        std::vector<std::string> before;
        for (const std::string &name : kept) before.push_back(snapshot(name));
        const std::string err = exec_err(text);
        if (!target.empty()) {
            EXPECT_FALSE(assigned(target)) << text;
        }
        EXPECT_NE(err.find(message), std::string::npos) << text << "\nstderr:\n" << err;
        for (size_t k = 0; k < kept.size(); ++k)
            EXPECT_EQ(snapshot(kept[k]), before[k]) << kept[k] << " changed by " << text;
        return err;
    }

    velmtest::Server server;
    std::unique_ptr<velmtest::Connection> conn;
    int crs_id = -1, dense_id = -1;
};

} // namespace solvertest
