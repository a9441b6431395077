// The execute request through the real server: a text that does not parse is
// answered "400 Bad Request\n" and runs nothing; one that parses, "200 OK\n".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velm_test_server.h"

using velmtest::Connection;
using velmtest::Server;

namespace {

// GoogleTest builds a new fixture object for each test, so each body starts with its own server
// and variables set by one test can't reach the next.
class ExecuteParse : public ::testing::Test {
protected:
    Server server;
    // A failed assertion in SetUp keeps the test body from running, so no connection is tried
    // against a server that did not start.
    void SetUp() override { ASSERT_TRUE(server.started()) << server.err(); }
};

struct Reply {
    std::string text;
    std::string reply;
};

TEST_F(ExecuteParse, ReplyFollowsTheParse)
{
    // The name of 63 letters causes the "too long identifier" message looked for below. The nested
    // parentheses make 4 + 2000 + 1 + 2000 = 4005 characters.
    const std::vector<Reply> cases = {
        {"x = 1", "200 OK\n"},
        {"", "200 OK\n"},
        {";", "200 OK\n"},
        {"prefer arith; rename a b", "200 OK\n"},
        {"x = a *@ b \\ c", "400 Bad Request\n"},
        {"a + b", "400 Bad Request\n"},
        {"x = 1;; y = 2", "400 Bad Request\n"},
        {"x = 1e5", "400 Bad Request\n"},
        {"x = 1\r", "400 Bad Request\n"},
        {"x = " + std::string(63, 'n'), "400 Bad Request\n"},
        {"x = " + std::string(2000, '(') + "1" + std::string(2000, ')'), "200 OK\n"},
        {"x = " + std::string(4000, '{'), "400 Bad Request\n"},
        {"x = \x80\xff", "400 Bad Request\n"},
    };
    Connection c(server.port());
    c.handshake();
    // The texts share one connection, so a refusal must leave it usable for the next request. The
    // message is cut to 40 characters to keep the long cases readable.
    for (const Reply &r : cases) EXPECT_EQ(c.exec(r.text), r.reply) << r.text.substr(0, 40);
    EXPECT_EQ(c.request("V1\n"), "200 OK\n"); // still in step
    EXPECT_NE(server.err().find("parser_program: syntax error\n"), std::string::npos);
    EXPECT_NE(server.err().find("parser_program: too long identifier\n"), std::string::npos);
}

TEST_F(ExecuteParse, RejectedTextRunsNoStatement)
{
    Connection c(server.port());
    c.handshake();
    // The first two statements are complete and only the third is broken, so this fails if
    // statements run while the text is still being parsed.
    EXPECT_EQ(c.exec("refused_a = 1; refused_b = 2; refused_c = ("), "400 Bad Request\n");
    Connection::Value value;
    EXPECT_EQ(c.get("refused_a", &value), "404 Not Found\n");
    EXPECT_EQ(server.out().find("refused_a"), std::string::npos);
}

TEST_F(ExecuteParse, ModuleSignaturesAreAccepted)
{
    Connection c(server.port());
    c.handshake();
    EXPECT_EQ(server.err().find("illegal signature"), std::string::npos) << server.err();
    EXPECT_EQ(server.err().find("parser_signature"), std::string::npos) << server.err();
}

} // namespace
