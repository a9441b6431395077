// fft and ifft through the real server: values put over the wire, programs
// executed, results fetched back.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;

namespace {

using Complex = std::complex<double>;
using Values = std::vector<Complex>;

// kDoubleComplex is sent as a value's precision. The other three are kinds, and they are also
// compared with the kind that comes back from a get.
constexpr int kDoubleComplex = 8, kColumn = 4, kRow = 8, kMatrix = 16;

class KorvaServer : public testing::Test {
protected:
    // Declared before c, so destruction in reverse order lets go of the connection before the
    // server object is destroyed.
    Server server;
    std::unique_ptr<Connection> c;
    // Stays -1 when the handshake does not list the dense format, so a test that puts a matrix
    // must check it first.
    int dense_id = -1;

    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs with c still
        // null.
        ASSERT_TRUE(server.started()) << server.err();
        c = std::make_unique<Connection>(server.port());
        // A format's position in the handshake list is the id that put_matrix later sends as
        // format_id.
        const std::vector<std::string> formats = c->handshake();
        for (size_t id = 0; id < formats.size(); ++id)
            if (formats[id] == "VELM:dense (column major)") dense_id = static_cast<int>(id);
    }

    // std::complex<double> is laid out as real then imaginary part, so each element becomes 16
    // bytes in the host's byte order.
    static std::string bytes_of(const Values &x)
    {
        return std::string(reinterpret_cast<const char *>(x.data()), x.size() * sizeof(Complex));
    }

    static Values values_of(const std::string &bytes)
    {
        // The division drops a trailing partial element. Copying with memcpy avoids reading
        // Complex objects through a char buffer.
        Values x(bytes.size() / sizeof(Complex));
        std::memcpy(x.data(), bytes.data(), x.size() * sizeof(Complex));
        return x;
    }

    void put_vector(const std::string &name, const Values &x, int kind = kColumn)
    {
        Connection::Value v;
        v.kind = kind;
        v.precision = kDoubleComplex;
        v.dims = {static_cast<int32_t>(x.size())};
        v.bytes = bytes_of(x);
        // ASSERT in a helper leaves only the helper. The calling test is marked as failed but
        // carries on with its next statement.
        ASSERT_EQ(c->put(name, v), "200 OK\n");
    }

    void put_matrix(const std::string &name, const Values &a, int rows, int cols)
    {
        Connection::Value v;
        v.kind = kMatrix;
        v.precision = kDoubleComplex;
        v.format_id = dense_id;
        v.dims = {rows, cols};
        v.bytes = bytes_of(a);
        ASSERT_EQ(c->put(name, v), "200 OK\n");
    }

    // A vector's kind and elements; kind 0 when the name holds nothing.
    std::pair<int, Values> get_vector(const std::string &name)
    {
        Connection::Value v;
        if (c->get(name, &v) != "200 OK\n") return {0, {}};
        return {v.kind, values_of(v.bytes)};
    }

    // A dense matrix comes as rows, columns and the elements.
    Values get_matrix(const std::string &name, int rows, int cols)
    {
        // Fetches the matrix by hand, step by step: reply line, ack, eight-word header, ack, then
        // each dimension followed by its own ack, and last the elements with no ack after them.
        // Both sides must keep to this order or the stream falls out of step.
        if (c->request("<" + name + "\n") != "200 OK\n") return {};
        c->send_ack();
        int32_t header[8];
        if (!c->recv_bytes(header, sizeof header) || header[0] != kMatrix) return {};
        c->send_ack();
        int32_t dims[2];
        for (int32_t &d : dims) {
            c->recv_bytes(&d, 4);
            c->send_ack();
        }
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns one.
        EXPECT_EQ(dims[0], rows);
        EXPECT_EQ(dims[1], cols);
        // The length comes from the caller's shape: 2 x 4 elements of 16 bytes make 128 bytes.
        std::string bytes(static_cast<size_t>(rows) * cols * sizeof(Complex), '\0');
        c->recv_bytes(bytes.data(), bytes.size());
        return values_of(bytes);
    }

    void exec(const std::string &program) { ASSERT_EQ(c->exec(program), "200 OK\n"); }
};

double difference(const Values &a, const Values &b)
{
    // Too large for the bound of any caller, so a missing or short result, such as the empty one
    // from a failed get, fails the comparison instead of being indexed out of range.
    if (a.size() != b.size()) return 1e300;
    double worst = 0;
    for (size_t k = 0; k < a.size(); ++k) worst = std::max(worst, std::abs(a[k] - b[k]));
    return worst;
}

TEST_F(KorvaServer, VectorsForwardAndBackward)
{
    const Complex i(0, 1);
    // x is a unit impulse at index 1, so forward element k is exp(-2 pi i k / 4), giving 1, -i,
    // -1, i. The backward transform gives the conjugates.
    put_vector("x", {0, 1, 0, 0});
    put_vector("r", {1, 2, 3, 4}, kRow);
    // Neither direction scales, so the round trip multiplies r by its length 4: 1, 2, 3, 4 becomes
    // 4, 8, 12, 16.
    exec("y = fft(x); z = ifft(x); w = ifft(fft(r))");
    auto [ykind, y] = get_vector("y");
    EXPECT_EQ(ykind, kColumn);
    EXPECT_LT(difference(y, {1, -i, -1, i}), 1e-15);
    auto [zkind, z] = get_vector("z");
    EXPECT_LT(difference(z, {1, i, -1, -i}), 1e-15);
    auto [wkind, w] = get_vector("w");
    EXPECT_EQ(wkind, kRow) << "a row vector stays a row vector";
    EXPECT_LT(difference(w, {4, 8, 12, 16}), 1e-14);
    EXPECT_NE(server.out().find("Planning 4-point forward transform....\n"), std::string::npos);
}

TEST_F(KorvaServer, DenseMatrixAlongBothDimensions)
{
    ASSERT_GE(dense_id, 0);
    // a 2 x 4 matrix, column-major, with a single 1 at (1, 2)
    Values a(8, 0);
    // Column-major with two rows: element (1, 2) sits at 1 + 2 * 2 = 5.
    a[1 + 2 * 2] = 1;
    put_matrix("A", a, 2, 4);
    exec("B = fft(A); C = ifft(B)");
    const Values b = get_matrix("B", 2, 4);
    ASSERT_EQ(b.size(), 8u);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 4; ++col) {
            // The impulse at (1, 2) contributes one phase per dimension. At (1, 0) the angle is
            // -pi and the value -1; at (1, 1) it is -2 pi and the value 1.
            const Complex expected = std::polar(1.0, -2 * M_PI * (r * 1 / 2.0 + col * 2 / 4.0));
            EXPECT_LT(std::abs(b[r + 2 * col] - expected), 1e-15) << r << ", " << col;
        }
    Values scaled = a;
    // The unscaled round trip over both dimensions multiplies by 2 * 4 = 8.
    for (Complex &z : scaled) z *= 8.0;
    EXPECT_LT(difference(get_matrix("C", 2, 4), scaled), 1e-14);
    EXPECT_NE(server.out().find(" GFLOPS.\n"), std::string::npos);
}

TEST_F(KorvaServer, RefusedArgumentsLeaveNoResult)
{
    put_vector("six", Values(6, 1.0));
    Connection::Value reals = velmtest::vector_double({1, 2, 3, 4});
    ASSERT_EQ(c->put("reals", reals), "200 OK\n");
    // A refused argument does not fail the request: exec still expects 200 OK. The refusal shows
    // in the name holding nothing and in a message, on the server's output for the length and on
    // its error stream for the precision.
    exec("a = fft(six)");
    exec("b = fft(reals)");
    EXPECT_EQ(get_vector("a").first, 0);
    EXPECT_EQ(get_vector("b").first, 0);
    EXPECT_NE(server.out().find("n=6: not supported.\n"), std::string::npos);
    EXPECT_NE(server.err().find("korva: only double complex is supported\n"), std::string::npos);
}

} // namespace
