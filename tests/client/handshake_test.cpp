// Finding the server, the handshake, the format list and closing.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "fake_server.h"
#include "velm/client.h"

using namespace velm::test;
using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

TEST(Handshake, SendsSevenBlocksInOrderWithOriginZero)
{
    FakeServer server([](FakePeer &peer) { peer.handshake(usual_formats); });
    ASSERT_EQ(VELM_INIT(), 0);
    EXPECT_EQ(VELM_FINALIZE(), 0);
    std::vector<std::string> expected;
    // The fifth block is the origin, "0" for C callers. Comparing the whole list also shows that
    // VELM_FINALIZE sends nothing.
    for (const char *text : {"V1\n", "L\n", "S4\n", "F\n", "0\n", "C\n", "T1\n"})
        expected.push_back(block(text));
    EXPECT_EQ(server.join(), expected);
}

TEST(Handshake, FortranCallersAnnounceOriginOne)
{
    FakeServer server([](FakePeer &peer) { peer.handshake(usual_formats); });
    // Neither 0 nor -1, so a call that fails to store its result is noticed.
    int32_t ierr = -7;
    velm_init_(&ierr);
    ASSERT_EQ(ierr, 0);
    velm_finalize_(&ierr);
    EXPECT_EQ(ierr, 0);
    auto received = server.join();
    ASSERT_EQ(received.size(), 7u);
    EXPECT_EQ(received[4], block("1\n"));
}

TEST(Handshake, FormatListGivesNamesAndIds)
{
    FakeServer server([](FakePeer &peer) { peer.handshake({"VELM:CRS", "VELM:Band"}); });
    ASSERT_EQ(VELM_INIT(), 0);
    EXPECT_EQ(velm_get_number_of_formats(), 2);
    EXPECT_STREQ(velm_get_format_name(0), "VELM:CRS");
    EXPECT_STREQ(velm_get_format_name(1), "VELM:Band");
    EXPECT_EQ(velm_get_format_name(2), nullptr);
    EXPECT_EQ(velm_get_format_name(-1), nullptr);
    // Lookup needs an exact match: a different case or a trailing blank gives -1.
    EXPECT_EQ(velm_get_format_id("VELM:Band"), 1);
    EXPECT_EQ(velm_get_format_id("VELM:band"), -1);
    EXPECT_EQ(velm_get_format_id("VELM:CRS "), -1);
    VELM_FINALIZE();
    // The list belongs to the connection and is emptied with it.
    EXPECT_EQ(velm_get_number_of_formats(), 0);
}

TEST(Handshake, EmptyFormatList)
{
    // An empty list still completes the handshake. Lookups then report that nothing was found:
    // null for a name, -1 for an id.
    FakeServer server([](FakePeer &peer) { peer.handshake({}); });
    ASSERT_EQ(VELM_INIT(), 0);
    EXPECT_EQ(velm_get_number_of_formats(), 0);
    EXPECT_EQ(velm_get_format_name(0), nullptr);
    EXPECT_EQ(velm_get_format_id("VELM:dense (column major)"), -1);
    VELM_FINALIZE();
}

TEST(Handshake, BytesAfterTheLastNewlineAreIgnored)
{
    FakeServer server([](FakePeer &peer) {
        for (int step = 0; step < 7; ++step) {
            std::string request = peer.recv_block();
            peer.ok();
            if (request[0] == 'F') {
                std::string list = "A\nB\ntrailing";
                // The size counts all 12 bytes, the unfinished name included, so the library has
                // to read them off the connection even though it lists just A and B.
                peer.send_size(static_cast<int32_t>(list.size()));
                peer.send(list);
            }
        }
    });
    ASSERT_EQ(VELM_INIT(), 0);
    EXPECT_EQ(velm_get_number_of_formats(), 2);
    EXPECT_STREQ(velm_get_format_name(1), "B");
    VELM_FINALIZE();
}

struct RefusedStep {
    int step; // 0-based position among the seven requests
    const char *error_line;
};

void PrintTo(const RefusedStep &c, std::ostream *os)
{
    *os << "step " << c.step + 1;
}

class RefusedHandshake : public testing::TestWithParam<RefusedStep> {};

TEST_P(RefusedHandshake, PrintsTheStepsLineWithTheReplyAndStops)
{
    const int refused = GetParam().step;
    FakeServer server([refused](FakePeer &peer) {
        for (int step = 0; step < refused; ++step) {
            std::string request = peer.recv_block();
            peer.ok();
            // An accepted F is followed by the size of the list; 0 means no names.
            if (request[0] == 'F') peer.send_size(0);
        }
        peer.recv_block();
        peer.send_block("400 Bad Request\n");
    });
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    EXPECT_EQ(GetCapturedStderr(), std::string(GetParam().error_line) + "400 Bad Request\n");
    // The client must stop at the refused request: refusing step 4 leaves 5 blocks received, not
    // 7.
    EXPECT_EQ(server.join().size(), static_cast<std::size_t>(refused + 1));
    // Nothing is left connected.
    CaptureStderr();
    EXPECT_EQ(VELM_EXEC("a = 1"), -1);
    EXPECT_NE(GetCapturedStderr(), "");
}

// Step 3, the format list, is absent because its error line carries neither the reply nor a
// newline; the next test covers it.
INSTANTIATE_TEST_SUITE_P(
    EveryStepButTheFormatList, RefusedHandshake,
    testing::Values(RefusedStep{0, "Error: failed to inform protocol version: "},
                    RefusedStep{1, "Error: failed to inform endianness: "},
                    RefusedStep{2, "Error: failed to inform size of size_t: "},
                    RefusedStep{4, "Error: failed to inform origin: "},
                    RefusedStep{5, "Error: failed to inform array format: "},
                    RefusedStep{6, "Error: failed to inform number of processes: "}));

TEST(Handshake, RefusedFormatListPrintsItsLineWithoutNewline)
{
    FakeServer server([](FakePeer &peer) {
        for (int step = 0; step < 3; ++step) {
            peer.recv_block();
            peer.ok();
        }
        peer.recv_block();
        peer.send_block("400 Bad Request\n");
    });
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: failed to receive list of format names");
    EXPECT_EQ(server.join().size(), 4u);
}

TEST(Handshake, ServerThatClosesDuringTheHandshake)
{
    // Answers one request and ends, so the client's next step meets a closed connection. The
    // wording of the error is left open.
    FakeServer server([](FakePeer &peer) {
        peer.recv_block();
        peer.ok();
    });
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    GetCapturedStderr();
}

TEST(Trace, OnByDefaultAndForNonzero)
{
    // Each value gets a new server, since one accepts a single connection.
    for (const char *value : {"1", "7"}) {
        setenv("VELM_DEBUG", value, 1);
        FakeServer server([](FakePeer &peer) { peer.handshake({"VELM:CRS"}); });
        CaptureStdout();
        ASSERT_EQ(VELM_INIT(), 0);
        VELM_FINALIZE();
        std::string out = GetCapturedStdout();
        EXPECT_NE(
            out.find("connected to 127.0.0.1 on port " + std::to_string(server.port()) + "\n"),
            std::string::npos)
            << out;
        EXPECT_NE(out.find("number of formats = 1\n  0: \"VELM:CRS\"\n"), std::string::npos) << out;
    }
}

TEST(Trace, ZeroSilencesIt)
{
    // Set before VELM_INIT, so the handshake, the exec and the closing must all print nothing.
    setenv("VELM_DEBUG", "0", 1);
    FakeServer server([](FakePeer &peer) {
        peer.handshake({"VELM:CRS"});
        peer.recv_block();
        peer.ok();
    });
    CaptureStdout();
    ASSERT_EQ(VELM_INIT(), 0);
    EXPECT_EQ(VELM_EXEC("a = 1"), 0);
    VELM_FINALIZE();
    EXPECT_EQ(GetCapturedStdout(), "");
}

// The rendezvous file, written by hand: what VELM_INIT makes of it.
class Rendezvous : public testing::Test {
protected:
    // Also points USERPROFILE at the new directory, so VELM_INIT looks for .velm there and not in
    // a real home.
    void SetUp() override { home_ = make_temporary_home(); }
    void TearDown() override { std::filesystem::remove_all(home_); }

    // The temporary stream closes at the end of the statement, so the file is complete before
    // VELM_INIT reads it. Each call replaces the earlier content.
    void write(const std::string &content) { std::ofstream(home_ / ".velm") << content; }

    std::filesystem::path home_;
};

TEST_F(Rendezvous, MissingFileSaysSo)
{
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    std::string err = GetCapturedStderr();
    EXPECT_NE(err.find((home_ / ".velm").string()), std::string::npos) << err;
    EXPECT_NE(err.find("is the server running?"), std::string::npos) << err;
}

TEST_F(Rendezvous, MalformedLinesAreRefused)
{
    // Covers a missing host or port, text after the digits, and ports outside 1 to 65535. The last
    // number has 20 digits, too large for a 64-bit integer, and must not wrap into the range.
    const char *lines[] = {
        "",
        "\n",
        "localhost\n",
        "localhost \n",
        "localhost port\n",
        "localhost 12x\n",
        "localhost 0\n",
        "localhost -5\n",
        "localhost 65536\n",
        "localhost 99999999999999999999\n",
    };
    for (const char *line : lines) {
        write(line);
        CaptureStderr();
        EXPECT_EQ(VELM_INIT(), -1) << line;
        EXPECT_NE(GetCapturedStderr().find("does not hold \"host port\""), std::string::npos)
            << line;
    }
}

TEST_F(Rendezvous, OverlongLineDoesNotOverflow)
{
    // The host alone is 100000 bytes, so a fixed buffer filled without a length check would be
    // overrun. The wording of the error is left open.
    write(std::string(100000, 'h') + " 4000\n");
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    GetCapturedStderr();
}

TEST_F(Rendezvous, StaleFileNamesAPortNobodyListensOn)
{
    // A port that was free a moment ago: its listener is gone.
    int port = 0;
    {
        FakeServer gone([](FakePeer &) {});
        port = gone.port();
    }
    // The server above used a home of its own and set USERPROFILE to it, so the variable has to
    // point back here before VELM_INIT looks for the file.
    setenv("USERPROFILE", home_.c_str(), 1);
    write("127.0.0.1 " + std::to_string(port) + "\n");
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    // The whole text is compared: the file was found and parsed, and it was the connect itself
    // that failed.
    EXPECT_EQ(GetCapturedStderr(), "connect: Connection refused\n");
}

TEST_F(Rendezvous, UnknownHostIsReported)
{
    // The .invalid domain is reserved and never resolves, so the lookup fails with or without a
    // network.
    write("no-such-host.invalid 4000\n");
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    EXPECT_NE(GetCapturedStderr().find("no-such-host.invalid"), std::string::npos);
}

TEST(Finalize, WithoutConnectionFails)
{
    EXPECT_EQ(VELM_FINALIZE(), -1);
}

TEST(Transfers, ExactCountsOrMinusOneAfterTheSocketErrorLine)
{
    // Two connected sockets in one process let the transfer calls run without a server or a
    // handshake.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    char buffer[8] = {};
    CaptureStdout();
    EXPECT_EQ(send_all(pair[0], "hello", 5, 0), 5);
    // Five bytes go into a zeroed buffer of eight, so a NUL ends the text for the comparison.
    EXPECT_EQ(recv_all(pair[1], buffer, 5, 0), 5);
    EXPECT_STREQ(buffer, "hello");
    ::close(pair[1]);
    // A peer that has closed ends the transfer without a socket error.
    EXPECT_EQ(recv_all(pair[0], buffer, 1, 0), -1);
    EXPECT_EQ(GetCapturedStdout(), "");
    ::close(pair[0]);

    // Descriptor -1 makes send and recv fail with EBADF. The line goes to standard output, unlike
    // the error lines of VELM_INIT.
    const std::string error_line = "WSAGetLastError() = " + std::to_string(EBADF) + "\n";
    CaptureStdout();
    EXPECT_EQ(send_all(-1, "x", 1, 0), -1);
    EXPECT_EQ(GetCapturedStdout(), error_line);
    CaptureStdout();
    EXPECT_EQ(recv_all(-1, buffer, 1, 0), -1);
    EXPECT_EQ(GetCapturedStdout(), error_line);
}

} // namespace
