// Get requests: what the library makes of what a server sends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_server.h"
#include "velm/client.h"

using namespace velm::test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// A format's id is its position in this list, so a header with id 3 names "VELM:JDS", which the
// library lists but cannot take.
const std::vector<std::string> formats_with_jds = {VELM_FORMAT_DENSE, VELM_FORMAT_CRS,
                                                   VELM_FORMAT_BAND, "VELM:JDS"};

// Eight int32_t words, 32 bytes: kind, precision, format id and five zeros. The format id matters
// for matrices (kind 16).
std::string header(int32_t kind, int32_t precision, int32_t format_id = 0)
{
    int32_t words[8] = {kind, precision, format_id, 0, 0, 0, 0, 0};
    return bytes_of(words, 8);
}

// The server's side of one get: the reply, then each piece after an ACK.
void serve_get(FakePeer &peer, const std::vector<std::string> &pieces,
               const std::string &reply = "200 OK\n")
{
    peer.recv_block();
    peer.send_block(reply);
    for (const auto &piece : pieces) {
        // The explicit length 4 takes the NUL into the comparison, so a block that merely begins
        // with "ACK" does not pass. A client that has closed gives a shorter string and also ends
        // this get.
        if (peer.recv_block().substr(0, 4) != std::string("ACK\0", 4)) return;
        peer.send(piece);
    }
}

class Get : public testing::Test {
protected:
    // Connects to a stand-in that serves these gets one after another.
    void serve(std::vector<std::vector<std::string>> gets,
               std::vector<std::string> formats = formats_with_jds)
    {
        server_ = std::make_unique<FakeServer>([gets, formats](FakePeer &peer) {
            peer.handshake(formats);
            for (const auto &pieces : gets) serve_get(peer, pieces);
        });
        ASSERT_EQ(VELM_INIT(), 0);
    }

    void TearDown() override
    {
        // Closing the client first ends a read the script may still be waiting in, which would
        // otherwise hold up the join below.
        VELM_FINALIZE();
        if (server_) server_->join();
        for (void *p : owned_) std::free(p);
    }

    // Frees what a get allocated, at the end of the test.
    void own(const client_object &obj)
    {
        // Null pointers may be added, since free accepts them. Records that point at a test's own
        // arrays must not come here, because those arrays are on the stack.
        owned_.insert(owned_.end(), {obj.data, obj.row_ptr, obj.col_idx});
    }

    std::unique_ptr<FakeServer> server_;
    std::vector<void *> owned_;
};

TEST_F(Get, ScalarIntoNewArray)
{
    double x = 2.5;
    serve({{header(1, 2), bytes_of(&x, 1)}});
    client_object obj{};
    ASSERT_EQ(VELM_GET(&obj, "x"), 0);
    own(obj);
    EXPECT_EQ(obj.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(obj.precision, VELM_PREC_DOUBLE);
    ASSERT_NE(obj.data, nullptr);
    EXPECT_EQ(*static_cast<double *>(obj.data), 2.5);
}

TEST_F(Get, VectorIntoCallersArray)
{
    float v[3] = {1, 2, 3};
    serve({{header(8, 1), size_field(3), bytes_of(v, 3)}});
    float into[3] = {};
    client_object obj{};
    obj.data = into;
    ASSERT_EQ(VELM_GET(&obj, "v"), 0);
    EXPECT_EQ(obj.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(obj.vector_length, 3);
    // The caller's pointer stays in the record, so this test does not call own.
    EXPECT_EQ(obj.data, into);
    EXPECT_EQ(into[2], 3.0f);
}

TEST_F(Get, CompressedRowMatrixAllocatesEveryArray)
{
    int32_t row_ptr[3] = {0, 2, 3};
    int32_t col_idx[3] = {0, 1, 1};
    double val[3] = {4, 5, 6};
    serve({{header(16, 2, 1), size_field(2), size_field(2), size_field(3), bytes_of(row_ptr, 3),
            bytes_of(col_idx, 3), bytes_of(val, 3)}});
    client_object obj{};
    // Whatever the index fields held is not used when data is null.
    obj.row_ptr = reinterpret_cast<int32_t *>(16);
    // Neither 16 nor 32 is an address the process can use, so a library that wrote through them
    // would crash. The get must replace both before own stores them for free.
    obj.col_idx = reinterpret_cast<int32_t *>(32);
    ASSERT_EQ(VELM_GET(&obj, "A"), 0);
    own(obj);
    EXPECT_STREQ(obj.format_name, VELM_FORMAT_CRS);
    // Compares addresses, not text: the record points at the library's own list entry, which is
    // why own leaves format_name out.
    EXPECT_EQ(obj.format_name, velm_get_format_name(1));
    EXPECT_EQ(obj.rows, 2);
    EXPECT_EQ(obj.cols, 2);
    EXPECT_EQ(obj.nnz, 3);
    EXPECT_EQ(std::vector<int32_t>(obj.row_ptr, obj.row_ptr + 3), std::vector<int32_t>({0, 2, 3}));
    EXPECT_EQ(std::vector<int32_t>(obj.col_idx, obj.col_idx + 3), std::vector<int32_t>({0, 1, 1}));
    EXPECT_EQ(static_cast<double *>(obj.data)[2], 6.0);
}

TEST_F(Get, CompressedRowMatrixIntoCallersArrays)
{
    int32_t row_ptr[2] = {0, 1};
    int32_t col_idx[1] = {2};
    int32_t val[1] = {9};
    serve({{header(16, 16, 1), size_field(1), size_field(3), size_field(1), bytes_of(row_ptr, 2),
            bytes_of(col_idx, 1), bytes_of(val, 1)}});
    int32_t rp[2] = {}, ci[1] = {}, v[1] = {};
    client_object obj{};
    obj.data = v;
    obj.row_ptr = rp;
    obj.col_idx = ci;
    ASSERT_EQ(VELM_GET(&obj, "A"), 0);
    EXPECT_EQ(obj.row_ptr, rp);
    EXPECT_EQ(rp[1], 1);
    EXPECT_EQ(ci[0], 2);
    EXPECT_EQ(v[0], 9);
}

TEST_F(Get, BandMatrix)
{
    // (kl + ku + 1) * 2 = 6 slots hold the 4 elements; the zeros at either end fill slots that
    // fall outside the matrix.
    double band[6] = {0, 1, 2, 3, 4, 0}; // 2 x 2, kl = ku = 1
    serve({{header(16, 2, 2), size_field(2), size_field(2), size_field(1), size_field(1),
            bytes_of(band, 6)}});
    client_object obj{};
    ASSERT_EQ(VELM_GET(&obj, "T"), 0);
    own(obj);
    EXPECT_STREQ(obj.format_name, VELM_FORMAT_BAND);
    EXPECT_EQ(obj.kl, 1);
    EXPECT_EQ(obj.ku, 1);
    EXPECT_EQ(static_cast<double *>(obj.data)[4], 4.0);
}

TEST_F(Get, DenseMatrixAndCubicArray)
{
    int64_t m[6] = {1, 2, 3, 4, 5, 6};
    int32_t c[24];
    // Distinct values ending at 123, so a short or shifted read shows in the last element.
    for (int k = 0; k < 24; ++k) c[k] = 100 + k;
    serve({{header(16, 32, 0), size_field(2), size_field(3), bytes_of(m, 6)},
           {header(32, 16), size_field(2), size_field(3), size_field(4), bytes_of(c, 24)}});
    client_object dense{};
    ASSERT_EQ(VELM_GET(&dense, "M"), 0);
    own(dense);
    EXPECT_STREQ(dense.format_name, VELM_FORMAT_DENSE);
    EXPECT_EQ(dense.rows, 2);
    EXPECT_EQ(dense.cols, 3);
    EXPECT_EQ(static_cast<int64_t *>(dense.data)[5], 6);

    client_object cubic{};
    ASSERT_EQ(VELM_GET(&cubic, "C"), 0);
    own(cubic);
    EXPECT_EQ(cubic.kind, VELM_KIND_CUBIC_ARRAY);
    // For a cubic array kl, rows and cols carry the first, second and third extent, in the order
    // they are sent.
    EXPECT_EQ(cubic.kl, 2);
    EXPECT_EQ(cubic.rows, 3);
    EXPECT_EQ(cubic.cols, 4);
    EXPECT_EQ(static_cast<int32_t *>(cubic.data)[23], 123);
}

TEST_F(Get, EmptyVector)
{
    // Zero elements is a valid value, not an error. Whether data is null is left open; own takes
    // both.
    serve({{header(4, 2), size_field(0), ""}});
    client_object obj{};
    ASSERT_EQ(VELM_GET(&obj, "e"), 0);
    own(obj);
    EXPECT_EQ(obj.vector_length, 0);
}

TEST_F(Get, UnknownNameKeepsTheConnectionUsable)
{
    server_ = std::make_unique<FakeServer>([](FakePeer &peer) {
        peer.handshake(formats_with_jds);
        // After a refusal the client must send no ACK: the next serve_get would read it as a
        // request.
        serve_get(peer, {}, "404 Not Found\n");
        double x = 1;
        serve_get(peer, {header(1, 2), bytes_of(&x, 1)});
    });
    ASSERT_EQ(VELM_INIT(), 0);
    client_object obj{};
    CaptureStderr();
    EXPECT_EQ(VELM_GET(&obj, "nothing"), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: failed to get data: 404 Not Found\n");
    // The failed get leaves the record as it was, so the same one can be used again.
    EXPECT_EQ(obj.data, nullptr);
    ASSERT_EQ(VELM_GET(&obj, "x"), 0);
    own(obj);
}

TEST_F(Get, RangeHeaderReportsAndStaysInStep)
{
    double x = 1;
    // The server reads the ACK after the header and sends nothing more.
    serve({{header(2, 2), ""}, {header(1, 2), bytes_of(&x, 1)}});
    client_object obj{};
    CaptureStderr();
    EXPECT_EQ(VELM_GET(&obj, "r"), -1);
    EXPECT_NE(GetCapturedStderr().find("*** should not reach here (client, line "),
              std::string::npos);
    EXPECT_EQ(obj.data, nullptr);
    ASSERT_EQ(VELM_GET(&obj, "x"), 0);
    own(obj);
}

// A get that fails part-way: the call fails, the record is untouched and
// every later call fails cleanly instead of reading out of step.
struct BrokenGet {
    // Also the source of the test's name, so each must stay distinct once spaces and punctuation
    // are replaced.
    const char *what;
    // The script ends after the last piece, so a list cut short plays a server that goes away in
    // the middle of a get.
    std::vector<std::string> pieces;
    const char *message; // expected start of standard error
};

class BrokenGets : public Get, public testing::WithParamInterface<BrokenGet> {};

TEST_P(BrokenGets, FailAndLeaveTheConnectionUnusable)
{
    const BrokenGet &c = GetParam();
    // One get is scripted; the second VELM_GET below has nobody to answer it and must fail from
    // the state the first one left.
    serve({c.pieces});
    client_object obj{};
    CaptureStderr();
    EXPECT_EQ(VELM_GET(&obj, "v"), -1);
    std::string err = GetCapturedStderr();
    EXPECT_EQ(err.substr(0, std::string(c.message).size()), c.message) << err;
    EXPECT_EQ(obj.data, nullptr);
    EXPECT_EQ(obj.kind, 0);
    CaptureStderr();
    EXPECT_EQ(VELM_GET(&obj, "v"), -1);
    EXPECT_NE(GetCapturedStderr().find("broke off"), std::string::npos);
}

// Three such extents multiply to about 2^93, past what a 64-bit size can hold even before the
// element size is applied.
const int32_t big = INT32_MAX;

// Ids 7 and -1 lie outside 0 to 3, while 3 is listed but not supported. Four doubles are 32 bytes
// and the script sends 20; three row pointers are 12 bytes and it sends 5. Both stop inside an
// element.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenGets,
    testing::Values(
        BrokenGet{"format id beyond the list", {header(16, 2, 7)}, "Error: unknown format: 7\n"},
        BrokenGet{"negative format id", {header(16, 2, -1)}, "Error: unknown format: -1\n"},
        BrokenGet{"format the library cannot take",
                  {header(16, 2, 3), size_field(1), size_field(1)},
                  "Error: unknown format: \"VELM:JDS\"\n"},
        BrokenGet{"negative vector length", {header(4, 2), size_field(-3)}, "Error: get of \"v\""},
        BrokenGet{"negative rows", {header(16, 2, 0), size_field(-1)}, "Error: get of \"v\""},
        BrokenGet{"negative entry count",
                  {header(16, 2, 1), size_field(2), size_field(2), size_field(-2)},
                  "Error: get of \"v\""},
        BrokenGet{"extents whose product overflows",
                  {header(32, 8), size_field(big), size_field(big), size_field(big)},
                  "Error: get of \"v\": the value is too large"},
        BrokenGet{"server gone before the elements",
                  {header(4, 2), size_field(4)},
                  "Error: the server closed the connection"},
        BrokenGet{"server gone inside the elements",
                  {header(4, 2), size_field(4), std::string(20, 'x')},
                  "Error: the server closed the connection"},
        BrokenGet{
            "server gone inside the index arrays",
            {header(16, 2, 1), size_field(2), size_field(2), size_field(1), std::string(5, '\0')},
            "Error: the server closed the connection"}),
    [](const testing::TestParamInfo<BrokenGet> &info) {
        std::string name = info.param.what;
        // Test names may hold just letters, digits and underscores: "negative rows" becomes
        // "negative_rows". The cast matters because isalnum is undefined for negative char values.
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(Get, NameLongerThanARequestCarriesIsRefused)
{
    serve({});
    client_object obj{};
    CaptureStderr();
    // These 31 characters leave one byte of a 32-byte block, too little for the rest of the
    // request.
    EXPECT_EQ(VELM_GET(&obj, "abcdefghijklmnopqrstuvwxyzabcde"), -1);
    EXPECT_NE(GetCapturedStderr(), "");
}

} // namespace
