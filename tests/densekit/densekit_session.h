// Test fixture for densekit through the real server: values of any precision
// as double complex in the test, element bytes of their precision on the
// wire, dense and compressed-row matrices, and checks of what a statement
// wrote.
#pragma once

#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include <memory>

#include "crs_wire.h"
#include "velm_test_server.h"

namespace densetest {

using cd = std::complex<double>;
using Values = std::vector<cd>;

constexpr int F = VELM_PREC_FLOAT, D = VELM_PREC_DOUBLE, C = VELM_PREC_COMPLEX,
              Z = VELM_PREC_DOUBLE_COMPLEX, I = VELM_PREC_INT, L = VELM_PREC_LONG;
constexpr int kScalar = VELM_KIND_SCALAR, kColumn = VELM_KIND_COLUMN_VECTOR,
              kRow = VELM_KIND_ROW_VECTOR, kMatrix = VELM_KIND_MATRIX;

// Element bytes of the precision (real precisions take the real parts).
std::string encode(int precision, const Values &x);
Values decode(int precision, const std::string &bytes);

// A matrix fetched from the server.
struct Matrix {
    int32_t precision = 0, format_id = -1, rows = 0, cols = 0;
    Values values; // column-major
    cd at(int32_t i, int32_t j) const { return values[(size_t)i + (size_t)rows * j]; }
};

// Largest absolute difference, huge when the sizes differ.
double difference(const Values &a, const Values &b);

// c = a (m x p) * b (p x n), column-major.
Values multiply(const Values &a, const Values &b, int32_t m, int32_t p, int32_t n);

class DensekitSession : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;
    // Settings of the server a fixture starts (the default module path).
    virtual velmtest::ServerOptions options() { return {}; }

    void exec(const std::string &text) { ASSERT_EQ(conn->exec(text), "200 OK\n") << text; }
    bool assigned(const std::string &name);
    void reconnect();

    // A dense matrix from column-major values.
    void put_dense(const std::string &name, int precision, int32_t rows, int32_t cols,
                   const Values &a);
    // A compressed-row matrix from (row, column, value) entries in the order
    // given within each row (repeats allowed).
    struct Entry {
        int32_t row, col;
        cd value;
    };
    void put_crs(const std::string &name, int precision, int32_t rows, int32_t cols,
                 const std::vector<Entry> &entries);
    void put_vector(const std::string &name, int precision, const Values &x, bool row = false);

    // A dense matrix result (fails the test when name holds something else).
    Matrix dense(const std::string &name);
    // A scalar or vector result: its kind, precision and values.
    struct Item {
        int32_t kind = 0, precision = 0;
        Values values;
    };
    Item item(const std::string &name);

    // Runs the text; true when no failure line appeared. err gets what the
    // server wrote on standard error meanwhile, out on standard output.
    bool run(const std::string &text, std::string *err = nullptr, std::string *out = nullptr);

    std::unique_ptr<velmtest::Server> server;
    std::unique_ptr<velmtest::Connection> conn;
    std::vector<std::string> formats;
    int32_t dense_id = -1, crs_id = -1;
};

} // namespace densetest
