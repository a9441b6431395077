// The request loop as a client sees it, byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;

namespace {

// Runs a real server for each test and checks its answers to raw client requests. The fixture
// starts the server with an empty module path, so the tests depend on no loaded format or solver.
// A test opens a Connection, sends 32-byte request blocks and compares the status lines, then
// often sends a plain "V1" to show that both sides still agree on where the next block begins.
// Messages on the server's output are looked up only after a later reply or a close, when the loop
// has moved past the request that caused them.
class Protocol : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so the tests that end the server cannot
    // disturb the others.
    Server server{velmtest::modules_in("")};
    void SetUp() override { ASSERT_TRUE(server.started()) << server.err(); }
};

TEST_F(Protocol, HandshakeRequestsAreAnswered)
{
    Connection c(server.port());
    // The last two show that a blank or a plus sign may stand before the number.
    for (const char *r : {"V1\n", "L\n", "B\n", "L\n", "S4\n", "S8\n", "0\n", "1\n", "C\n", "R\n",
                          "T1\n", "V 1\n", "V+1\n"})
        EXPECT_EQ(c.request(r), "200 OK\n") << r;
}

TEST_F(Protocol, ReplyBlocksAreZeroPadded)
{
    Connection c(server.port());
    c.send_block("V1\n");
    std::string block = c.recv_block();
    ASSERT_EQ(block.size(), 32u);
    // The status line takes 7 of the 32 bytes, which leaves 25 zeros; the longer refusal below
    // takes 16 and leaves 16.
    EXPECT_EQ(block, std::string("200 OK\n") + std::string(25, '\0'));
    c.send_block("V2\n");
    EXPECT_EQ(c.recv_block(), std::string("400 Bad Request\n") + std::string(16, '\0'));
}

TEST_F(Protocol, BadSettingsAreRefused)
{
    Connection c(server.port());
    // The number ends at the first newline: "V\n1" carries no number.
    for (const char *r :
         {"V2\n", "V\n", "T0\n", "T2\n", "S5\n", "S0\n", "S\n", "Sx\n", "V\n1", "T\n1", "S\n8"})
        EXPECT_EQ(c.request(r), "400 Bad Request\n") << r;
    // A refused setting costs only its own request; the same connection goes on.
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
}

TEST_F(Protocol, FormatListIsEmptyWithoutModules)
{
    Connection c(server.port());
    ASSERT_EQ(c.request("F\n"), "200 OK\n");
    // Starts at -1 so that a size that never arrived cannot pass for the expected 0.
    int32_t total = -1;
    ASSERT_TRUE(c.recv_bytes(&total, 4));
    EXPECT_EQ(total, 0);
    EXPECT_EQ(c.request("V1\n"), "200 OK\n"); // nothing else followed the size
}

TEST_F(Protocol, UnknownLetterIsBadRequest)
{
    Connection c(server.port());
    EXPECT_EQ(c.request("Zzz\n"), "400 Bad Request\n");
    EXPECT_EQ(c.request("\n"), "400 Bad Request\n");
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
    // The message quotes the request with its newline, so the closing quote stands at the start of
    // the next output line.
    EXPECT_NE(server.err().find("Error: bad request: \"Zzz\n\"\n"), std::string::npos);
}

TEST_F(Protocol, ShortBlockEndsTheConnection)
{
    {
        Connection c(server.port());
        // One byte short of a block: three characters and 28 zeros. The text itself is a valid
        // request, so only the length can cause the close.
        char block[31] = "V1\n";
        c.send_bytes(block, sizeof block);
        EXPECT_TRUE(c.peer_closed());
    }
    Connection next(server.port());
    EXPECT_EQ(next.request("V1\n"), "200 OK\n");
    EXPECT_NE(server.err().find("Error: received 31 bytes.\n"), std::string::npos);
}

TEST_F(Protocol, LeftoverTemporariesAreReportedAfterEachConnection)
{
    // A client's own "_TMP" names count as temporaries.
    const char *expected[] = {"*** 1 temporary variable leaked\n",
                              "*** 2 temporary variables leaked\n"};
    // The count adds up over connections: _TMP0 is still there when _TMP1 is put, so the second
    // report says 2.
    for (int k = 0; k < 2; ++k) {
        {
            Connection c(server.port());
            ASSERT_EQ(c.put("_TMP" + std::to_string(k), velmtest::scalar_int(k)), "200 OK\n");
        }
        Connection next(server.port()); // served once the report is out
        ASSERT_EQ(next.request("V1\n"), "200 OK\n");
        EXPECT_NE(server.out().find(expected[k]), std::string::npos) << server.out();
    }
}

TEST_F(Protocol, LatencyTestEchoesHundredBytes)
{
    Connection c(server.port());
    ASSERT_EQ(c.request("Y\n"), "200 OK\n");
    for (int k = 0; k < 100; ++k) {
        // The bytes are 0 to 99, sent bare and without padding. For k = 0 the initial echo already
        // equals b, so it is the check on recv_bytes that proves a byte came back.
        char b = (char)k, echo = 0;
        c.send_bytes(&b, 1);
        ASSERT_TRUE(c.recv_bytes(&echo, 1));
        EXPECT_EQ(echo, b);
    }
    // A normal answer here means the server went back to reading blocks after exactly 100 bytes.
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
    EXPECT_NE(server.out().find("latency test: done.\n"), std::string::npos);
}

TEST_F(Protocol, QuitEndsTheServerAfterTheConnection)
{
    {
        Connection c(server.port());
        c.send_block("Q\n");
        EXPECT_TRUE(c.peer_closed());
    } // the server drains the connection until the client closes it
    EXPECT_EQ(server.wait_exit(), 0);
}

TEST_F(Protocol, InterruptEndsTheServerWithStatusOne)
{
    // Status 1 tells an interrupt from the 0 that a "Q" request gives.
    EXPECT_EQ(server.stop(), 1);
}

// Execute framing: ":%d:%s\n", the text possibly continuing past the block.
struct Framing {
    std::string request;
    std::string reply;
};

TEST_F(Protocol, ExecuteFraming)
{
    const std::string long_text(4096, ' ');
    // The number counts the text without its newline, which must turn up within number + 1
    // characters: "x = 1" is 5 and its newline the sixth. The accepted range is 0 to 4096.
    const std::vector<Framing> cases = {
        {":5:x = 1\n", "200 OK\n"},
        {":0:\n", "200 OK\n"},
        {":3:a;b" + std::string(1, ' ') + "\n", "400 Bad Request\n"}, // no newline within 4
        {":9:a=1\nb=2\n", "200 OK\n"},
        {":4097:x\n", "400 Bad Request\n"},
        {":-1:x\n", "400 Bad Request\n"},
        {":5x = 1\n", "400 Bad Request\n"}, // no second colon
        {":4096:" + long_text + "\n", "200 OK\n"},
    };
    Connection c(server.port());
    for (const Framing &f : cases) {
        std::string r = f.request;
        // Short requests are padded to one block, but the longest goes out as its 4103 bytes. The
        // server must take the 4071 bytes after the first block by count, because they are not a
        // multiple of 32.
        if (r.size() < 32) r.resize(32, '\0');
        c.send_bytes(r.data(), r.size());
        EXPECT_EQ(c.reply(), f.reply) << f.request.substr(0, 20);
    }
    EXPECT_EQ(c.request("V1\n"), "200 OK\n"); // still in step
}

TEST_F(Protocol, ExecuteRunsOnlyTheFirstLine)
{
    Connection c(server.port());
    // The number reaches beyond both lines, which are 8 characters together, yet the first newline
    // ends the text.
    std::string r = ":9:a=1\nb=2\n";
    r.resize(32, '\0');
    c.send_bytes(r.data(), r.size());
    EXPECT_EQ(c.reply(), "200 OK\n");
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
    EXPECT_NE(server.out().find("exec: \"a=1\" completed.\n"), std::string::npos);
}

TEST_F(Protocol, TooLongExecuteDoesNotReadPastTheBlock)
{
    Connection c(server.port());
    // Only one block is sent although 4097 characters are announced; a server that waited for them
    // would never reply.
    std::string r = ":4097:x";
    r.resize(32, '\0');
    c.send_bytes(r.data(), r.size());
    EXPECT_EQ(c.reply(), "400 Bad Request\n");
    // The next block is read as a request, not as part of the text.
    EXPECT_EQ(c.request("V1\n"), "200 OK\n");
}

} // namespace
