// Wire primitives over a socket pair: byte-order conversion in both
// directions, chunked arrays, size fields.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "velm/velm.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Runs the array, size and ACK primitives on one end of a socket pair and inspects the raw bytes
// at the other, so each direction is checked against what is really on the wire. A test writes
// through server and reads with take, or queues bytes on peer with send_all and lets server
// receive them. Everything runs in one thread, so the data must fit in the socket buffers. The
// settings made by set_endian and set_size outlive a test, which is why TearDown puts back 3412
// and a width of 4.
class Wire : public ::testing::Test {
protected:
    int server = -1, peer = -1;
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        server = fds[0];
        peer = fds[1];
    }
    void TearDown() override
    {
        close(server);
        close(peer);
        set_size(4);
        CaptureStdout();
        set_endian(3412);
        GetCapturedStdout();
    }
    std::string take(size_t n)
    {
        std::string b(n, '\0');
        // EXPECT and not ASSERT, because an ASSERT can only stand in a function returning void.
        EXPECT_EQ(recv_all(peer, b.data(), n, 0), (int64_t)n);
        return b;
    }
    bool nothing_waiting()
    {
        char c;
        // An empty queue gives -1 at once instead of blocking. A closed far end gives 0 and so
        // does not count as empty.
        return recv(peer, &c, 1, MSG_DONTWAIT) < 0;
    }
};

std::string bytes_of(const void *p, size_t n)
{
    return std::string(static_cast<const char *>(p), n);
}

std::string reversed_items(std::string b, size_t item)
{
    // The length must be a multiple of item, or the last reversal would run past the end. With
    // item 4, the bytes 00 03 02 01 become 01 02 03 00.
    for (size_t k = 0; k < b.size(); k += item) std::reverse(b.begin() + k, b.begin() + k + item);
    return b;
}

struct Order {
    int code;
    const char *client_line;
    bool reversed;
};

TEST_F(Wire, ArraysAreConvertedBothWaysAndTheCallersBufferIsKept)
{
    const std::vector<Order> orders = {
        {3412, "client: little endian\n", false},
        {1234, "client: big endian\n", true},
        {42, "client: unknown\n", true},
    };
    std::vector<uint32_t> small(1025); // one full chunk and one of 4 bytes
    std::iota(small.begin(), small.end(), 0x01020300u);
    // 513 items of 8 bytes are 4104 bytes, one item more than a 4096-byte chunk holds.
    std::vector<uint64_t> wide(513);
    std::iota(wide.begin(), wide.end(), 0x0102030405060700ull);
    const std::string small_bytes = bytes_of(small.data(), small.size() * 4);
    const std::string wide_bytes = bytes_of(wide.data(), wide.size() * 8);
    for (const Order &o : orders) {
        CaptureStdout();
        set_endian(o.code);
        EXPECT_EQ(GetCapturedStdout(),
                  std::string("set_endian()\nserver: little endian\n") + o.client_line);
        const std::string small_wire = o.reversed ? reversed_items(small_bytes, 4) : small_bytes;
        const std::string wide_wire = o.reversed ? reversed_items(wide_bytes, 8) : wide_bytes;

        ASSERT_EQ(send_32_array(server, small.data(), small.size(), 0), 0);
        EXPECT_EQ(take(small_bytes.size()), small_wire) << o.code;
        ASSERT_EQ(send_64_array(server, wide.data(), wide.size(), 0), 0);
        EXPECT_EQ(take(wide_bytes.size()), wide_wire) << o.code;
        // The sends above may not convert in place: the caller's arrays must hold the same bytes
        // after a reversed send as before it.
        EXPECT_EQ(bytes_of(small.data(), small_bytes.size()), small_bytes);
        EXPECT_EQ(bytes_of(wide.data(), wide_bytes.size()), wide_bytes);

        std::vector<uint32_t> in32(small.size());
        std::vector<uint64_t> in64(wide.size());
        send_all(peer, small_wire.data(), small_wire.size(), 0);
        ASSERT_EQ(recv_32_array(server, in32.data(), in32.size(), 0), 0);
        EXPECT_EQ(in32, small) << o.code;
        send_all(peer, wide_wire.data(), wide_wire.size(), 0);
        ASSERT_EQ(recv_64_array(server, in64.data(), in64.size(), 0), 0);
        EXPECT_EQ(in64, wide) << o.code;
    }
}

TEST_F(Wire, EmptyArraysMoveNothing)
{
    uint32_t item = 7;
    // The 4-byte item may be passed to the 64-bit call only because a count of 0 means it is not
    // read. The receive must return without waiting, since nothing was sent.
    EXPECT_EQ(send_32_array(server, &item, 0, 0), 0);
    EXPECT_EQ(send_64_array(server, &item, 0, 0), 0);
    EXPECT_EQ(recv_32_array(server, &item, 0, 0), 0);
    EXPECT_TRUE(nothing_waiting());
}

TEST_F(Wire, SizeFieldsHaveTheNegotiatedWidth)
{
    CaptureStdout();
    set_endian(1234);
    GetCapturedStdout();
    const int32_t five = 5;
    set_size(8);
    ASSERT_EQ(send_size(server, &five), 0);
    EXPECT_EQ(take(8), std::string("\0\0\0\0\0\0\0\5", 8)); // big-endian, high word zero
    // Read as one big-endian number this is 0x0000000100000005, and only the low word, 5, may come
    // back.
    const char high_one[8] = {0, 0, 0, 1, 0, 0, 0, 5};
    send_all(peer, high_one, 8, 0);
    int32_t got = 0;
    ASSERT_EQ(recv_size(server, &got), 0);
    EXPECT_EQ(got, 5); // the high word is ignored
    set_size(4);
    const int32_t big = -2; // zero-extended, never sign-extended at width 8
    ASSERT_EQ(send_size(server, &big), 0);
    EXPECT_EQ(take(4), std::string("\xff\xff\xff\xfe", 4));
    set_size(8);
    ASSERT_EQ(send_size(server, &big), 0);
    EXPECT_EQ(take(8), std::string("\0\0\0\0\xff\xff\xff\xfe", 8));
}

TEST_F(Wire, AckBlocksAreThirtyTwoBytes)
{
    ASSERT_EQ(send_ack(server), 32);
    EXPECT_EQ(take(32), std::string("ACK") + std::string(29, '\0'));
    // The content differs from a real ACK on purpose: recv_ack is expected to count the 32 bytes,
    // not to compare them.
    const std::string anything(32, 'x');
    send_all(peer, anything.data(), 32, 0);
    EXPECT_EQ(recv_ack(server), 32);
    close(peer);
    // TearDown closes peer again. With -1 that call merely fails, instead of closing a descriptor
    // number that may have been reused.
    peer = -1;
    EXPECT_EQ(recv_ack(server), -1); // the peer has gone
}

} // namespace
