// Execute and put requests as they appear on the wire.
#include <gtest/gtest.h>

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_server.h"
#include "velm/client.h"

using namespace velm::test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Connects to a stand-in that runs the handshake and then `then`.
class Exchange {
public:
    explicit Exchange(FakeServer::Script then, std::vector<std::string> formats = usual_formats)
        : server_([formats, then](FakePeer &peer) {
              peer.handshake(formats);
              then(peer);
          })
    {
        connected_ = VELM_INIT() == 0;
    }

    bool connected() const { return connected_; }

    // Closes the connection; what the stand-in received after the handshake.
    std::vector<std::string> finish()
    {
        VELM_FINALIZE();
        return after_handshake(server_.join());
    }

private:
    FakeServer server_;
    bool connected_ = false;
};

// The server's side of a put whose pieces after the request have these
// sizes: an ACK before each but the last, then the final reply.
FakeServer::Script put_script(std::vector<std::size_t> pieces, std::string reply = "200 OK\n")
{
    // The lambda outlives this call and runs on another thread, so it captures by value. With {32,
    // 4, 24} it reads the request, acknowledges, reads 32, acknowledges, reads 4, acknowledges,
    // reads 24 and replies.
    return [pieces, reply](FakePeer &peer) {
        peer.recv_block();
        peer.ack();
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            // A size of 0 reads nothing but still records an empty string, so an expected list
            // needs an entry for it.
            peer.recv(pieces[k]);
            if (k + 1 < pieces.size()) peer.ack();
        }
        peer.send_block(reply);
    };
}

std::string header(int32_t kind, int32_t precision, int32_t format_id = 0)
{
    // Words without an initialiser are zero, so the header is always eight words, or 32 bytes,
    // with kind, precision and format id in front.
    int32_t words[8] = {kind, precision, format_id};
    return bytes_of(words, 8);
}

struct ExecCase {
    std::size_t text_length;
    std::size_t bytes_on_wire; // 0: nothing is sent
    int result;
};

class ExecFraming : public testing::TestWithParam<ExecCase> {};

TEST_P(ExecFraming, SendsTheRequestAsTheServerReadsIt)
{
    const ExecCase c = GetParam();
    std::string text(c.text_length, 'x');
    std::string request(1, ':');
    // Builds the expected request independently of the library: five characters give ":5:xxxxx\n",
    // 9 bytes before padding.
    request.append(std::to_string(text.size())).append(1, ':').append(text).append(1, '\n');
    Exchange exchange([c](FakePeer &peer) {
        // Waiting for a request here would only stall the test, because the library sends none for
        // an empty or overlong text.
        if (c.bytes_on_wire == 0) return;
        peer.recv(c.bytes_on_wire);
        peer.ok();
    });
    ASSERT_TRUE(exchange.connected());
    CaptureStderr();
    EXPECT_EQ(VELM_EXEC(text.c_str()), c.result);
    std::string err = GetCapturedStderr();
    auto received = exchange.finish();
    if (c.bytes_on_wire == 0) {
        EXPECT_TRUE(received.empty());
        // Both unsent cases get here, but an empty text counts as success and only the overlong
        // one prints a message.
        if (c.result < 0) {
            EXPECT_EQ(err, "Error: too long command");
        }
        return;
    }
    ASSERT_EQ(received.size(), 1u);
    // Requests shorter than a block are filled up with NUL bytes to 32. Longer ones go out at
    // their own length, so 35 characters make 1 + 2 + 1 + 35 + 1 = 40 bytes.
    if (request.size() < 32) request.resize(32, '\0');
    EXPECT_EQ(received[0], request);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ExecFraming,
                         testing::Values(ExecCase{0, 0, 0},       // empty: nothing sent
                                         ExecCase{5, 32, 0},      // one padded block
                                         ExecCase{26, 32, 0},     // 31 characters, padded
                                         ExecCase{27, 32, 0},     // exactly 32 characters
                                         ExecCase{35, 40, 0},     // exactly its 40 bytes
                                         ExecCase{4096, 4103, 0}, // the longest text
                                         ExecCase{4097, 0, -1})); // refused

TEST(Exec, RefusedTextReportsTheReply)
{
    Exchange exchange([](FakePeer &peer) {
        peer.recv_block();
        // The library strips the block's padding and puts the reply text, newline included, behind
        // its own message.
        peer.send_block("400 Bad Request\n");
    });
    ASSERT_TRUE(exchange.connected());
    CaptureStderr();
    EXPECT_EQ(VELM_EXEC("x = ("), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: failed to execute commands: 400 Bad Request\n");
    exchange.finish();
}

TEST(Exec, WithoutConnectionFails)
{
    // Relies on no connection being open, which holds because the tests that connect close theirs
    // through finish().
    CaptureStderr();
    EXPECT_EQ(VELM_EXEC("a = 1"), -1);
    EXPECT_NE(GetCapturedStderr(), "");
}

TEST(Put, ColumnVectorOfThreeDoubles)
{
    // The pieces are the header, the length and 3 * 8 bytes of elements. The request block before
    // them is read by put_script itself.
    Exchange exchange(put_script({32, 4, 24}));
    ASSERT_TRUE(exchange.connected());
    double v[3] = {1.5, -2, 4};
    client_object obj{};
    obj.kind = VELM_KIND_COLUMN_VECTOR;
    obj.precision = VELM_PREC_DOUBLE;
    obj.vector_length = 3;
    obj.data = v;
    EXPECT_EQ(VELM_PUT("b", &obj), 0);
    std::vector<std::string> expected = {block(">b\n"), header(4, 2), size_field(3),
                                         bytes_of(v, 3)};
    EXPECT_EQ(exchange.finish(), expected);
}

TEST(Put, ScalarSendsHeaderAndValue)
{
    // A scalar has no extents, so its 16 bytes follow the header directly with no size field
    // between them.
    Exchange exchange(put_script({32, 16}));
    ASSERT_TRUE(exchange.connected());
    std::complex<double> z(1, -3);
    client_object obj{};
    obj.kind = VELM_KIND_SCALAR;
    obj.precision = VELM_PREC_DOUBLE_COMPLEX;
    obj.data = &z;
    EXPECT_EQ(VELM_PUT("z", &obj), 0);
    std::vector<std::string> expected = {block(">z\n"), header(1, 8), bytes_of(&z, 1)};
    EXPECT_EQ(exchange.finish(), expected);
}

TEST(Put, CompressedRowMatrixSendsItsIndexArraysAsTheyStand)
{
    // After the header come rows, columns and nnz at 4 bytes each, then three arrays of 12 bytes:
    // rows + 1 = 3 pointers, 3 column indices and 3 floats.
    Exchange exchange(put_script({32, 4, 4, 4, 12, 12, 12}));
    ASSERT_TRUE(exchange.connected());
    int32_t row_ptr[3] = {0, 1, 3};
    int32_t col_idx[3] = {1, 0, 1};
    float val[3] = {1, 2, 3};
    client_object obj{};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = VELM_PREC_FLOAT;
    obj.format_name = VELM_FORMAT_CRS;
    obj.rows = 2;
    obj.cols = 2;
    obj.nnz = 3;
    obj.row_ptr = row_ptr;
    obj.col_idx = col_idx;
    obj.data = val;
    EXPECT_EQ(VELM_PUT("A", &obj), 0);
    // VELM_PUT looks up the name in the list from the handshake and writes the id into the
    // caller's object; VELM:CRS is second there, hence 1.
    EXPECT_EQ(obj.format_id, 1);
    std::vector<std::string> expected = {
        block(">A\n"), header(16, 1, 1),     size_field(2),        size_field(2),
        size_field(3), bytes_of(row_ptr, 3), bytes_of(col_idx, 3), bytes_of(val, 3)};
    EXPECT_EQ(exchange.finish(), expected);
}

TEST(Put, BandMatrixSendsBandwidthsThenTheBand)
{
    // 3 x 3 tridiagonal: (1 + 1 + 1) * 3 stored values.
    Exchange exchange(put_script({32, 4, 4, 4, 4, 9 * 8}));
    ASSERT_TRUE(exchange.connected());
    // In column order the first and last values fall outside the matrix, yet they are sent, since
    // the band travels as one block of 72 bytes.
    double band[9] = {0, 1, 2, 3, 4, 5, 6, 7, 0};
    client_object obj{};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = VELM_PREC_DOUBLE;
    obj.format_name = VELM_FORMAT_BAND;
    obj.rows = 3;
    obj.cols = 3;
    obj.kl = 1;
    obj.ku = 1;
    obj.data = band;
    EXPECT_EQ(VELM_PUT("T", &obj), 0);
    std::vector<std::string> expected = {block(">T\n"),    header(16, 2, 2), size_field(3),
                                         size_field(3),    size_field(1),    size_field(1),
                                         bytes_of(band, 9)};
    EXPECT_EQ(exchange.finish(), expected);
}

TEST(Put, CubicArraySendsItsThreeExtentsInOrder)
{
    // Three different extents make any swap visible: kl = 2, rows = 3 and cols = 4 must arrive in
    // that order, before 24 * 4 = 96 bytes of data.
    Exchange exchange(put_script({32, 4, 4, 4, 24 * 4}));
    ASSERT_TRUE(exchange.connected());
    int32_t data[24];
    for (int k = 0; k < 24; ++k) data[k] = k;
    client_object obj{};
    obj.kind = VELM_KIND_CUBIC_ARRAY;
    obj.precision = VELM_PREC_INT;
    obj.kl = 2;
    obj.rows = 3;
    obj.cols = 4;
    obj.data = data;
    EXPECT_EQ(VELM_PUT("C", &obj), 0);
    std::vector<std::string> expected = {block(">C\n"), header(32, 16), size_field(2),
                                         size_field(3), size_field(4),  bytes_of(data, 24)};
    EXPECT_EQ(exchange.finish(), expected);
}

TEST(Put, EmptyVectorSendsNoElementBytes)
{
    // The size field still gets its ACK. The empty last piece is not waited for, so the final
    // reply follows at once.
    Exchange exchange(put_script({32, 4, 0}));
    ASSERT_TRUE(exchange.connected());
    client_object obj{};
    obj.kind = VELM_KIND_ROW_VECTOR;
    obj.precision = VELM_PREC_LONG;
    EXPECT_EQ(VELM_PUT("e", &obj), 0);
    std::vector<std::string> expected = {block(">e\n"), header(8, 32), size_field(0), ""};
    EXPECT_EQ(exchange.finish(), expected);
}

TEST(Put, RefusedObjectReportsTheReply)
{
    Exchange exchange(put_script({32, 8}, "400 Bad Request\n"));
    ASSERT_TRUE(exchange.connected());
    int64_t x = 5;
    client_object obj{};
    obj.kind = VELM_KIND_SCALAR;
    obj.precision = VELM_PREC_LONG;
    obj.data = &x;
    CaptureStderr();
    EXPECT_EQ(VELM_PUT("x", &obj), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: failed to put data: 400 Bad Request\n");
    exchange.finish();
}

// Puts refused before anything is sent.
struct RefusedPut {
    const char *what;
    const char *name;
    // Held by value, so that each case can carry an object built by one of the helpers below.
    client_object obj;
    const char *message; // null: only that something is printed
};

client_object matrix_in(const char *format)
{
    // The data pointer stays null, which is enough for puts that are refused before any element is
    // read.
    client_object obj{};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = VELM_PREC_DOUBLE;
    obj.rows = obj.cols = 1;
    obj.format_name = format;
    return obj;
}

client_object vector_of_length(int32_t n, int32_t precision = VELM_PREC_DOUBLE)
{
    client_object obj{};
    obj.kind = VELM_KIND_COLUMN_VECTOR;
    obj.precision = precision;
    obj.vector_length = n;
    return obj;
}

client_object of_kind(int32_t kind)
{
    client_object obj{};
    obj.kind = kind;
    obj.precision = VELM_PREC_DOUBLE;
    return obj;
}

TEST(Put, RefusedBeforeAnythingIsSent)
{
    // The first three differ in where the name fails: VELM:JDS and a null name are not supported
    // by the library, while VELM:Band is supported but absent from the list. A name of 31
    // characters would need 1 + 31 + 1 = 33 bytes, one more than a block.
    const RefusedPut cases[] = {
        {"jagged diagonal", "A", matrix_in("VELM:JDS"),
         "Error: unsupported format: \"VELM:JDS\"\n"},
        {"no format name", "A", matrix_in(nullptr), "Error: unsupported format: \"\"\n"},
        {"format the server lacks", "A", matrix_in(VELM_FORMAT_BAND),
         "Error: unknown format: \"VELM:Band\"\n"},
        {"name of 31 characters", "abcdefghijklmnopqrstuvwxyzabcde", vector_of_length(0), nullptr},
        {"empty name", "", vector_of_length(0), nullptr},
        {"negative length", "v", vector_of_length(-1), nullptr},
        {"unknown precision", "v", vector_of_length(1, 3),
         "*** should not reach here (client, line "},
        {"range", "r", of_kind(VELM_KIND_RANGE), "*** should not reach here (client, line "},
    };
    // The script reads nothing, because none of these puts may reach the wire.
    Exchange exchange([](FakePeer &) {}, {VELM_FORMAT_DENSE, VELM_FORMAT_CRS});
    ASSERT_TRUE(exchange.connected());
    // Copies each case, since the table is const and VELM_PUT takes a pointer to an object it may
    // modify.
    for (auto c : cases) {
        CaptureStderr();
        EXPECT_EQ(VELM_PUT(c.name, &c.obj), -1) << c.what;
        std::string err = GetCapturedStderr();
        if (c.message)
            EXPECT_EQ(err.substr(0, std::string(c.message).size()), c.message) << c.what;
        else
            EXPECT_NE(err, "") << c.what;
    }
    EXPECT_TRUE(exchange.finish().empty());
}

TEST(Put, NameOfThirtyCharactersFillsTheBlock)
{
    Exchange exchange(put_script({32, 4, 0}));
    ASSERT_TRUE(exchange.connected());
    client_object obj = vector_of_length(0);
    // The marker, 30 characters and the newline make exactly 32 bytes, so the expected block
    // carries no padding.
    std::string name(30, 'n');
    EXPECT_EQ(VELM_PUT(name.c_str(), &obj), 0);
    auto received = exchange.finish();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], ">" + name + "\n");
}

TEST(Put, ServerGoneMidTransferLeavesTheConnectionUnusable)
{
    // Acknowledges the request, takes the header and ends without the next ACK, so the library
    // meets the end of the stream in the middle of a put.
    Exchange exchange([](FakePeer &peer) {
        peer.recv_block();
        peer.ack();
        peer.recv_block();
    });
    ASSERT_TRUE(exchange.connected());
    double v[2] = {1, 2};
    client_object obj = vector_of_length(2);
    obj.data = v;
    CaptureStderr();
    EXPECT_EQ(VELM_PUT("v", &obj), -1);
    // With a transfer cut short there is no boundary from which to resume, so a second put has to
    // fail as well.
    EXPECT_EQ(VELM_PUT("v", &obj), -1);
    std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("broke off"), std::string::npos) << err;
    exchange.finish();
}

} // namespace
