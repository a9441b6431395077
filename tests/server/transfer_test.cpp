// Put and get of scalars, vectors and cubic arrays, with the protocol's
// settings, and what happens to puts that cannot be received.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "velm_test_server.h"

using velmtest::byte_pattern;
using velmtest::Connection;
using velmtest::Server;
using Value = velmtest::Connection::Value;

namespace {

// Checks that values put into the server come back with the same kind, precision, sizes and bytes,
// and that a failed put changes nothing. make builds test values with patterned bytes;
// Connection's put and get carry them where the normal exchange will do. Other tests play the
// client by hand: request, ACK, eight-word header, ACK, each size with its ACK, then the items and
// the status line. A get runs the other way, with the client acknowledging. Variables and byte
// order outlast a connection, while the size width does not, so the order of connections within a
// test matters.
Value make(int kind, int precision, std::vector<int32_t> dims)
{
    Value v;
    v.kind = kind;
    v.precision = precision;
    v.dims = dims;
    // Starting at 1 gives a scalar, which has no dims, one element. A zero extent gives no bytes
    // at all, and {2, 3, 4} gives 24 elements.
    int64_t count = 1;
    for (int32_t d : dims) count *= d;
    v.bytes = byte_pattern((size_t)(count * velm_element_size(precision)));
    return v;
}

class Transfer : public ::testing::Test {
protected:
    // Without modules there are no matrix formats. Scalars, vectors and cubic arrays need none and
    // carry format id 0.
    Server server{velmtest::modules_in("")};
    void SetUp() override { ASSERT_TRUE(server.started()) << server.err(); }
};

TEST_F(Transfer, EveryKindAndPrecisionRoundTrips)
{
    Connection c(server.port());
    c.handshake();
    // Runs on across the precisions, giving 36 different names, so that no get can be satisfied by
    // a value left from an earlier round.
    int n = 0;
    for (int precision : {VELM_PREC_FLOAT, VELM_PREC_DOUBLE, VELM_PREC_COMPLEX,
                          VELM_PREC_DOUBLE_COMPLEX, VELM_PREC_INT, VELM_PREC_LONG}) {
        // The vector of length 0 sends a size but no items, and the one of 1500 is far longer than
        // a 32-byte block.
        const std::vector<Value> values = {
            make(VELM_KIND_SCALAR, precision, {}),
            make(VELM_KIND_COLUMN_VECTOR, precision, {5}),
            make(VELM_KIND_ROW_VECTOR, precision, {3}),
            make(VELM_KIND_COLUMN_VECTOR, precision, {0}),
            make(VELM_KIND_CUBIC_ARRAY, precision, {2, 3, 4}),
            make(VELM_KIND_COLUMN_VECTOR, precision, {1500}),
        };
        for (const Value &v : values) {
            std::string name("v");
            name += std::to_string(n++);
            ASSERT_EQ(c.put(name, v), "200 OK\n") << name;
            Value back;
            ASSERT_EQ(c.get(name, &back), "200 OK\n") << name;
            EXPECT_EQ(back.kind, v.kind) << name;
            EXPECT_EQ(back.precision, v.precision) << name;
            EXPECT_EQ(back.format_id, 0);
            EXPECT_EQ(back.dims, v.dims) << name;
            EXPECT_EQ(back.bytes, v.bytes) << name;
        }
    }
}

TEST_F(Transfer, PutReplacesAndGetOfUnknownNameIsNotFound)
{
    Connection c(server.port());
    c.handshake();
    Value back;
    EXPECT_EQ(c.get("nothing", &back), "404 Not Found\n");
    ASSERT_EQ(c.put("x", velmtest::scalar_double(1.5)), "200 OK\n");
    // The second put changes the kind and the length too, so the old scalar must be replaced as a
    // whole and not just overwritten in place.
    ASSERT_EQ(c.put("x", velmtest::vector_double({1, 2})), "200 OK\n");
    ASSERT_EQ(c.get("x", &back), "200 OK\n");
    EXPECT_EQ(velmtest::as_doubles(back.bytes), (std::vector<double>{1, 2}));
}

TEST_F(Transfer, VariablesSurviveConnections)
{
    {
        // The inner block closes this connection before the next one opens, so the value can only
        // come from the server's own store.
        Connection c(server.port());
        c.handshake();
        // The last argument asks for a row vector, which the kind check below relies on.
        ASSERT_EQ(c.put("kept", velmtest::vector_double({4, 5, 6}, true)), "200 OK\n");
    }
    Connection c(server.port());
    c.handshake();
    Value back;
    ASSERT_EQ(c.get("kept", &back), "200 OK\n");
    EXPECT_EQ(back.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(velmtest::as_doubles(back.bytes), (std::vector<double>{4, 5, 6}));
}

TEST_F(Transfer, WideSizeFieldsLastForOneConnection)
{
    {
        Connection c(server.port());
        ASSERT_EQ(c.request("S8\n"), "200 OK\n");
        ASSERT_EQ(c.request(">w\n").substr(0, 3), "ACK");
        int32_t header[8] = {VELM_KIND_COLUMN_VECTOR, VELM_PREC_INT, 0, 0, 0, 0, 0, 0};
        c.send_bytes(header, sizeof header);
        // The ACK must be read here even though it is not checked; left in the stream, it would be
        // taken for the final reply.
        c.recv_block();
        // Read as one 64-bit number this would be 4294967301. The server takes the low word, 5,
        // and so expects the 20 bytes of items that follow.
        int32_t size[2] = {5, 1}; // the high word is ignored
        c.send_bytes(size, 8);
        c.recv_block();
        int32_t items[5] = {1, 2, 3, 4, 5};
        c.send_bytes(items, sizeof items);
        ASSERT_EQ(c.reply(), "200 OK\n");
        // Sent sizes are eight bytes, the high word zero.
        ASSERT_EQ(c.request("<w\n"), "200 OK\n");
        c.send_ack();
        c.recv_bytes(header, sizeof header);
        c.send_ack();
        uint8_t wide[8];
        c.recv_bytes(wide, 8);
        // The explicit length 8 is needed because a plain C string would end at the first zero
        // byte.
        EXPECT_EQ(std::string((char *)wide, 8), std::string("\5\0\0\0\0\0\0\0", 8));
        c.send_ack();
        c.recv_bytes(items, sizeof items);
        EXPECT_EQ(items[4], 5);
    }
    Connection c(server.port()); // back to four bytes
    Value back;
    ASSERT_EQ(c.get("w", &back), "200 OK\n");
    EXPECT_EQ(back.dims, std::vector<int32_t>{5});
}

TEST_F(Transfer, ByteOrderIsConvertedAndKeptAcrossConnections)
{
    {
        Connection c(server.port());
        ASSERT_EQ(c.request("B\n"), "200 OK\n");
        // A big-endian client's int vector {1, 2} and double 1.0.
        Value v;
        v.kind = VELM_KIND_COLUMN_VECTOR;
        v.precision = VELM_PREC_INT;
        // The size is swapped here already, as the bytes go out untouched. On a little-endian host
        // it lies in memory as 00 00 00 02.
        v.dims = {__builtin_bswap32(2)};
        v.bytes = std::string("\0\0\0\1\0\0\0\2", 8);
        // Kind 4 and precision 16, swapped like the sizes; the zero words read the same in either
        // order.
        int32_t h[8] = {
            (int32_t)__builtin_bswap32(4), (int32_t)__builtin_bswap32(16), 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(c.request(">be\n").substr(0, 3), "ACK");
        c.send_bytes(h, sizeof h);
        c.recv_block();
        c.send_bytes(v.dims.data(), 4);
        c.recv_block();
        c.send_bytes(v.bytes.data(), v.bytes.size());
        ASSERT_EQ(c.reply(), "200 OK\n");
    }
    {
        Connection c(server.port()); // no byte-order request: still big-endian
        ASSERT_EQ(c.request("<be\n"), "200 OK\n");
        c.send_ack();
        int32_t h[8];
        c.recv_bytes(h, sizeof h);
        EXPECT_EQ(h[0], (int32_t)__builtin_bswap32(4));
        c.send_ack();
        int32_t n;
        c.recv_bytes(&n, 4);
        // Header words, sizes and items are all converted on the way out, not just the items.
        EXPECT_EQ(n, (int32_t)__builtin_bswap32(2));
        c.send_ack();
        char items[8];
        c.recv_bytes(items, 8);
        EXPECT_EQ(std::string(items, 8), std::string("\0\0\0\1\0\0\0\2", 8));
    }
    Connection c(server.port());
    // Needed because the order set by the first client still holds. The get below then shows that
    // the put converted the items to the server's own order: stored as received, the first would
    // read 16777216.
    ASSERT_EQ(c.request("L\n"), "200 OK\n");
    Value back;
    ASSERT_EQ(c.get("be", &back), "200 OK\n");
    int32_t items[2];
    // Copied out because the bytes lie in a string, which must not be read through an int32_t
    // pointer.
    memcpy(items, back.bytes.data(), 8);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 2);
}

TEST_F(Transfer, SixtyFourBitItemsAreReversedWhole)
{
    Connection c(server.port());
    ASSERT_EQ(c.request("B\n"), "200 OK\n");
    ASSERT_EQ(c.request(">d\n").substr(0, 3), "ACK");
    int32_t h[8] = {(int32_t)__builtin_bswap32(1), (int32_t)__builtin_bswap32(2), 0, 0, 0, 0, 0, 0};
    c.send_bytes(h, sizeof h);
    // A scalar has no size field, so its item follows directly on the header's ACK.
    c.recv_block();
    double one = 1.0;
    uint64_t bits;
    memcpy(&bits, &one, 8);
    // In hex 1.0 is 3FF00000 00000000. Reversing each 32-bit half by itself would leave the halves
    // exchanged and give a tiny number instead.
    bits = __builtin_bswap64(bits);
    c.send_bytes(&bits, 8);
    ASSERT_EQ(c.reply(), "200 OK\n");
    ASSERT_EQ(c.request("L\n"), "200 OK\n");
    Value back;
    ASSERT_EQ(c.get("d", &back), "200 OK\n");
    EXPECT_EQ(velmtest::as_doubles(back.bytes), std::vector<double>{1.0});
}

// A put that cannot be received is refused, the connection ends (the
// client's remaining bytes would otherwise be read as requests), the old
// value stays, and the server serves the next client.
struct BadPut {
    const char *what;
    int32_t kind, precision;
    // Sent one at a time, each awaiting an ACK. The number of entries must match what the server
    // reads before it refuses: none for an unknown kind, three for a cubic array.
    std::vector<int32_t> dims;
};

TEST_F(Transfer, BadPutsAreRefusedAndNothingIsLost)
{
    {
        Connection c(server.port());
        c.handshake();
        ASSERT_EQ(c.put("x", velmtest::vector_double({7, 8})), "200 OK\n");
    }
    // Each case breaks one rule and is otherwise well formed. The overflowing extents are valid
    // one by one, but together ask for about 2^97 bytes, more than a 64-bit count can hold. The
    // matrix has good sizes and precision and fails for want of a format.
    std::vector<BadPut> cases = {
        {"negative length", VELM_KIND_COLUMN_VECTOR, VELM_PREC_DOUBLE, {-1}},
        {"unknown kind", 64, VELM_PREC_DOUBLE, {}},
        {"range kind", VELM_KIND_RANGE, VELM_PREC_INT, {}},
        {"unknown precision", VELM_KIND_COLUMN_VECTOR, 3, {2}},
        {"unknown scalar precision", VELM_KIND_SCALAR, 0, {}},
        {"unknown cubic precision", VELM_KIND_CUBIC_ARRAY, 64, {1, 1, 1}},
        {"negative extent", VELM_KIND_CUBIC_ARRAY, VELM_PREC_DOUBLE, {2, -3, 4}},
        {"overflowing extents",
         VELM_KIND_CUBIC_ARRAY,
         VELM_PREC_DOUBLE_COMPLEX,
         {0x7fffffff, 0x7fffffff, 0x7fffffff}},
        {"matrix without formats", VELM_KIND_MATRIX, VELM_PREC_DOUBLE, {2, 2}},
    };
    // The longest double complex vector a size field can give (32 GiB) is
    // refused only where it exceeds physical memory.
    const double longest = 16.0 * 0x7fffffff;
    if ((double)sysconf(_SC_PHYS_PAGES) * (double)sysconf(_SC_PAGESIZE) < longest)
        cases.push_back({"huge length", 4, 8, {0x7fffffff}});
    for (const BadPut &b : cases) {
        Connection c(server.port());
        c.handshake();
        // Aims at the x stored above, so that the last get can tell whether a refused put touched
        // the old value.
        ASSERT_EQ(c.request(">x\n").substr(0, 3), "ACK") << b.what;
        int32_t h[8] = {b.kind, b.precision, 0, 0, 0, 0, 0, 0};
        c.send_bytes(h, sizeof h);
        EXPECT_EQ(c.recv_block().substr(0, 3), "ACK") << b.what;
        // Every size is acknowledged before the object is made.
        for (size_t k = 0; k < b.dims.size(); ++k) {
            c.send_bytes(&b.dims[k], 4);
            EXPECT_EQ(c.recv_block().substr(0, 3), "ACK") << b.what << " size " << k;
        }
        // No items have been sent at this point, so the refusal must come from the header and
        // sizes alone.
        EXPECT_EQ(c.reply(), "400 Bad Request\n") << b.what;
        EXPECT_TRUE(c.peer_closed()) << b.what;
    }
    Connection c(server.port());
    c.handshake();
    Value back;
    ASSERT_EQ(c.get("x", &back), "200 OK\n");
    EXPECT_EQ(velmtest::as_doubles(back.bytes), (std::vector<double>{7, 8}));
}

TEST_F(Transfer, ClientThatLeavesInTheMiddleOfAPutLosesNothing)
{
    {
        Connection c(server.port());
        c.handshake();
        ASSERT_EQ(c.put("y", velmtest::vector_double({1, 2, 3})), "200 OK\n");
    }
    {
        Connection c(server.port());
        ASSERT_EQ(c.request(">y\n").substr(0, 3), "ACK");
        int32_t h[8] = {VELM_KIND_COLUMN_VECTOR, VELM_PREC_DOUBLE, 0, 0, 0, 0, 0, 0};
        c.send_bytes(h, sizeof h);
        c.recv_block();
        int32_t n = 1000;
        c.send_bytes(&n, 4);
        c.recv_block();
        // Only 80 of the 8000 announced bytes arrive before the block closes the connection. The
        // old y survives only if the server leaves it in place until all the new items are in.
        double partial[10] = {};
        c.send_bytes(partial, sizeof partial);
    } // gone
    Connection c(server.port());
    Value back;
    ASSERT_EQ(c.get("y", &back), "200 OK\n");
    EXPECT_EQ(velmtest::as_doubles(back.bytes), (std::vector<double>{1, 2, 3}));
}

TEST_F(Transfer, ExecutedAssignmentsCanBeFetchedAndARangeSendsOnlyItsHeader)
{
    Connection c(server.port());
    c.handshake();
    ASSERT_EQ(c.exec("x = 1"), "200 OK\n");
    // A range is never put by a client in these tests, since a put of that kind is refused;
    // executing text is how one gets stored.
    ASSERT_EQ(c.exec("r = {3:7}"), "200 OK\n");
    Value back;
    ASSERT_EQ(c.get("x", &back), "200 OK\n");
    EXPECT_EQ(back.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(back.precision, VELM_PREC_INT);
    ASSERT_EQ(c.get("r", &back), "200 OK\n");
    EXPECT_EQ(back.kind, VELM_KIND_RANGE);
    EXPECT_EQ(back.precision, VELM_PREC_INT);
    EXPECT_EQ(back.format_id, 0);
    EXPECT_EQ(c.request("V1\n"), "200 OK\n"); // nothing followed the header
    // The message is part of the expected result. The match stops before the line number, so edits
    // to the server's source do not break the test.
    EXPECT_NE(server.err().find("*** should not reach here (server, line "), std::string::npos);
}

TEST_F(Transfer, ReservedHeaderWordsAreIgnored)
{
    Connection c(server.port());
    ASSERT_EQ(c.request(">r\n").substr(0, 3), "ACK");
    // The third word is the format id; the five after it are reserved and filled with 9 here.
    int32_t h[8] = {VELM_KIND_SCALAR, VELM_PREC_INT, 0, 9, 9, 9, 9, 9};
    c.send_bytes(h, sizeof h);
    c.recv_block();
    int32_t v = 42;
    c.send_bytes(&v, 4);
    ASSERT_EQ(c.reply(), "200 OK\n");
    ASSERT_EQ(c.request("<r\n"), "200 OK\n");
    c.send_ack();
    c.recv_bytes(h, sizeof h);
    // Zeros in the reserved places show that the server builds its own header for the reply and
    // does not send back the one it received.
    EXPECT_EQ(std::vector<int32_t>(h, h + 8),
              (std::vector<int32_t>{VELM_KIND_SCALAR, VELM_PREC_INT, 0, 0, 0, 0, 0, 0}));
    c.send_ack();
    c.recv_bytes(&v, 4);
    EXPECT_EQ(v, 42);
}

} // namespace

// A matrix with one row or one column is stored as a vector or a scalar,
// read through the dense format.
struct Narrowing {
    int32_t precision, rows, cols;
    int32_t kind; // what a get then answers
    // The sizes a get then sends: none for a scalar, the one length for a vector.
    std::vector<int32_t> dims;
};

TEST(TransferWithFormats, OneRowOrColumnMatricesAreStoredAsVectorsOrScalars)
{
    // Started with default options, unlike the fixture's server, because a matrix put needs a
    // loaded format.
    Server server;
    ASSERT_TRUE(server.started()) << server.err();
    Connection c(server.port());
    const std::vector<std::string> formats = c.handshake();
    int32_t dense = -1;
    // A format's id is its position in the list the handshake returns, so it is found by name and
    // not assumed; -1 remains if it is absent.
    for (size_t k = 0; k < formats.size(); ++k)
        if (formats[k] == "VELM:dense (column major)") dense = (int32_t)k;
    ASSERT_GE(dense, 0) << "the dense format is not loaded";
    // The side that equals 1 decides: one row gives a row vector, one column a column vector, both
    // a scalar. This holds for empty matrices too, so 1 by 0 is a row vector of length 0 and 0 by
    // 1 a column vector.
    const std::vector<Narrowing> cases = {
        {VELM_PREC_DOUBLE, 1, 1, VELM_KIND_SCALAR, {}},
        {VELM_PREC_DOUBLE_COMPLEX, 1, 1, VELM_KIND_SCALAR, {}},
        {VELM_PREC_INT, 1, 1, VELM_KIND_SCALAR, {}},
        {VELM_PREC_DOUBLE, 1, 4, VELM_KIND_ROW_VECTOR, {4}},
        {VELM_PREC_COMPLEX, 1, 3, VELM_KIND_ROW_VECTOR, {3}},
        {VELM_PREC_DOUBLE, 4, 1, VELM_KIND_COLUMN_VECTOR, {4}},
        {VELM_PREC_LONG, 5, 1, VELM_KIND_COLUMN_VECTOR, {5}},
        {VELM_PREC_DOUBLE, 1, 0, VELM_KIND_ROW_VECTOR, {0}},
        {VELM_PREC_FLOAT, 0, 1, VELM_KIND_COLUMN_VECTOR, {0}},
    };
    int n = 0;
    for (const Narrowing &m : cases) {
        // 16 is the matrix kind, and make multiplies the two sizes: 1 by 4 doubles give 32 bytes.
        Value v = make(16, m.precision, {m.rows, m.cols});
        v.format_id = dense;
        const std::string name = std::string("m") + std::to_string(n++);
        ASSERT_EQ(c.put(name, v), "200 OK\n") << name;
        Value back;
        ASSERT_EQ(c.get(name, &back), "200 OK\n") << name;
        EXPECT_EQ(back.kind, m.kind) << name;
        EXPECT_EQ(back.precision, m.precision) << name;
        // The result is no longer a matrix, so the dense format's id is not kept.
        EXPECT_EQ(back.format_id, 0) << name;
        EXPECT_EQ(back.dims, m.dims) << name;
        // The bytes can be compared directly because a single row or column has its items in the
        // same order in column-major storage as in a vector.
        EXPECT_EQ(back.bytes, v.bytes) << name;
    }
}
