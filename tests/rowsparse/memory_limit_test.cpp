// A server with a cap of 64 MiB on what it holds: short requests for huge
// values, in statements and in puts, are refused with the out-of-memory line
// before anything is allocated, fail as usual and lose no stored value.
#include <gtest/gtest.h>

#include "crs_session.h"

using namespace crstest;

namespace {

velmtest::ServerOptions limited()
{
    velmtest::ServerOptions options;
    options.env = {{"VELM_MEMORY_LIMIT", "64M"}};
    return options;
}

class MemoryLimit : public CrsSession {
public:
    MemoryLimit() : CrsSession(limited()) {}

    void SetUp() override
    {
        CrsSession::SetUp();
        put_value("keep", vector_of<double>(VELM_PREC_DOUBLE, {7, 8}, false));
        put("K", make_crs<double>(VELM_PREC_DOUBLE, 2, 2, {{0, 1, 5.0}, {1, 0, 6.0}}));
    }
    // The refusal's line was written after `before`, and every stored value
    // is as it was.
    void expect_refused(size_t before, const std::string &what)
    {
        EXPECT_NE(server.err().find("Error: out of memory (", before), std::string::npos)
            << what << "\nstderr:\n"
            << server.err().substr(before);
        reconnect();
        EXPECT_EQ(values_as<double>(value("keep").bytes), (std::vector<double>{7, 8})) << what;
        const Crs k = matrix("K");
        EXPECT_EQ(k.col_idx, (std::vector<int32_t>{1, 0})) << what;
        EXPECT_EQ(k.as<double>(), (std::vector<double>{5, 6})) << what;
    }
};

TEST_F(MemoryLimit, HugeResultsOfShortStatementsAreRefused)
{
    const char *statements[] = {
        "t = zeros(2147483647, 3)", // 8 GiB of row pointers
        "t = -{1:2147483647}",      // the range as a vector
        "t = eye(268435456)",
        "t = length({1:500000000})",
        "t = {1:20000000} + 0.5", // the range widened to doubles
        "t = {keep; keep} * zeros(20000000, 1)'",
        "t = K * zeros(2, 2147483647)", // the product's work arrays
        "t = zeros(2, 20000000)'",
    };
    for (const char *s : statements) {
        const size_t before = server.err().size();
        exec(s);
        EXPECT_FALSE(assigned("t")) << s;
        expect_refused(before, s);
    }
    exec("t = K * K");
    EXPECT_EQ(matrix("t").as<double>(), (std::vector<double>{30, 30}));
}

TEST_F(MemoryLimit, PutsOfHugeValuesAreRefused)
{
    struct Case {
        const char *what;
        Crs matrix;
    };
    Crs tall;
    tall.rows = 2147483647;
    tall.cols = 3;
    Crs wide; // a row of nothing becomes a dense row vector of 4 GiB
    wide.rows = 1;
    wide.cols = 1 << 29;
    wide.row_ptr = {0, 0};
    Crs widest = wide;
    widest.cols = 2147483647;
    for (const Case &c :
         {Case{"rows 2^31-1", tall}, Case{"1 x 2^29", wide}, Case{"1 x 2^31-1", widest}}) {
        const size_t before = server.err().size();
        EXPECT_EQ(put_crs(*conn, "K", c.matrix, format_id), "400 Bad Request\n") << c.what;
        expect_refused(before, c.what);
    }
    const size_t before = server.err().size();
    const int32_t length = 1 << 27;
    conn->send_block(">keep\n");
    ASSERT_EQ(conn->recv_block().substr(0, 3), "ACK");
    const int32_t header[8] = {VELM_KIND_COLUMN_VECTOR, VELM_PREC_DOUBLE, 0, 0, 0, 0, 0, 0};
    conn->send_bytes(header, sizeof header);
    ASSERT_EQ(conn->recv_block().substr(0, 3), "ACK");
    conn->send_bytes(&length, 4);
    ASSERT_EQ(conn->recv_block().substr(0, 3), "ACK"); // every size is acknowledged
    EXPECT_EQ(conn->reply(), "400 Bad Request\n");
    expect_refused(before, "a vector of 1 GiB");
}

} // namespace
