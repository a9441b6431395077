// The Fortran entry points called as gfortran calls them: every argument by
// reference, the CHARACTER length last and by value.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fake_server.h"
#include "velm/client.h"

using namespace velm::test;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Builds the 32-byte header that goes ahead of an object: eight int32_t words in host byte order,
// of which the first three vary and the other five are zero.
std::string header(int32_t kind, int32_t precision, int32_t format_id = 0)
{
    int32_t words[8] = {kind, precision, format_id, 0, 0, 0, 0, 0};
    return bytes_of(words, 8);
}

// The server's side of a put of pieces of these sizes: an ACK before each
// piece but the last, then the reply.
void serve_put(FakePeer &peer, const std::vector<std::size_t> &pieces)
{
    // The request line comes first. For pieces {32, 8} the exchange is request, ACK, 32 bytes,
    // ACK, 8 bytes, 200 OK.
    peer.recv_block();
    peer.ack();
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        peer.recv(pieces[k]);
        // The last piece is answered by the reply below, so an ACK here would give the client one
        // block too many.
        if (k + 1 < pieces.size()) peer.ack();
    }
    peer.ok();
}

// The server's side of a get. It sends the reply, then waits for a client block before each piece,
// so the pieces must be split just where the library acknowledges.
void serve_get(FakePeer &peer, const std::vector<std::string> &pieces)
{
    peer.recv_block();
    peer.ok();
    for (const auto &piece : pieces) {
        peer.recv_block();
        peer.send(piece);
    }
}

class Fortran : public testing::Test {
protected:
    void connect(FakeServer::Script then)
    {
        // The script is copied into the lambda because it runs on the server's thread after
        // connect has returned.
        server_ = std::make_unique<FakeServer>([then](FakePeer &peer) {
            peer.handshake(usual_formats);
            then(peer);
        });
        int32_t ierr = -1;
        velm_init_(&ierr);
        ASSERT_EQ(ierr, 0);
    }

    std::vector<std::string> finish()
    {
        int32_t ierr = -1;
        velm_finalize_(&ierr);
        EXPECT_EQ(ierr, 0);
        // Finalizing comes before the join, so a script still reading sees the connection end.
        // With the handshake blocks removed, index 0 is the first request.
        return after_handshake(server_->join());
    }

    std::unique_ptr<FakeServer> server_;
};

TEST_F(Fortran, BlankPaddedNameKeepsItsBlanks)
{
    connect([](FakePeer &peer) { serve_put(peer, {32, 8}); });
    const char name[8] = {'x', ' ', ' ', ' ', ' ', ' ', ' ', ' '}; // CHARACTER*8, no NUL
    double x = 3;
    int32_t prec = VELM_PREC_DOUBLE, ierr = -1;
    velm_put_scalar_(name, &x, &prec, &ierr, sizeof name);
    EXPECT_EQ(ierr, 0);
    auto received = finish();
    ASSERT_FALSE(received.empty());
    // '>' plus eight characters plus the newline is 10 bytes, which fits a 32-byte block, so the
    // seven blanks stay in the name.
    EXPECT_EQ(received[0], block(">x       \n"));
}

TEST_F(Fortran, PaddingThatWouldNotFitIsDropped)
{
    connect([](FakePeer &peer) { serve_put(peer, {32, 4}); });
    // With its blanks the name would need 1 + 64 + 1 = 66 bytes, more than a block holds, so just
    // "abc" is sent.
    std::string name = "abc" + std::string(61, ' '); // CHARACTER*64
    float x = 1;
    int32_t prec = VELM_PREC_FLOAT, ierr = -1;
    velm_put_scalar_(name.data(), &x, &prec, &ierr, name.size());
    EXPECT_EQ(ierr, 0);
    auto received = finish();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0], block(">abc\n"));
}

TEST_F(Fortran, LongNameIsRefused)
{
    connect([](FakePeer &) {});
    // There are no blanks to drop here: 1 + 31 + 1 = 33 bytes, one more than a block.
    std::string name(31, 'q');
    float x = 1;
    int32_t prec = VELM_PREC_FLOAT, ierr = 0;
    CaptureStderr();
    velm_put_scalar_(name.data(), &x, &prec, &ierr, name.size());
    GetCapturedStderr();
    EXPECT_EQ(ierr, -1);
    // The refusal comes before any byte of the put is sent, so nothing follows the handshake.
    EXPECT_TRUE(finish().empty());
}

TEST_F(Fortran, ExecTakesTheTextByLength)
{
    connect([](FakePeer &peer) {
        peer.recv_block();
        peer.ok();
    });
    const char text[] = "a = 1; junk after the length";
    int32_t ierr = -1;
    // A length of 5 ends the text before the semicolon; the request repeats that length ahead of
    // the text.
    velm_exec_(text, &ierr, 5);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(finish(), std::vector<std::string>{block(":5:a = 1\n")});
}

TEST_F(Fortran, CubicArraySendsExtentsInOrder)
{
    connect([](FakePeer &peer) { serve_put(peer, {32, 4, 4, 4, 24 * 8}); });
    double data[24] = {};
    int32_t d1 = 2, d2 = 3, d3 = 4, prec = VELM_PREC_DOUBLE, ierr = -1;
    velm_put_cubic_array_("C", data, &d1, &d2, &d3, &prec, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    auto received = finish();
    ASSERT_EQ(received.size(), 6u);
    EXPECT_EQ(received[1], header(32, 2));
    EXPECT_EQ(received[2] + received[3] + received[4],
              size_field(2) + size_field(3) + size_field(4));
}

TEST_F(Fortran, PutsOfEveryKindCarryTheirShape)
{
    connect([](FakePeer &peer) {
        serve_put(peer, {32, 4, 3 * 4});                     // row vector
        serve_put(peer, {32, 4, 3 * 4});                     // column vector
        serve_put(peer, {32, 4, 4, 6 * 4});                  // dense 2 x 3
        serve_put(peer, {32, 4, 4, 4, 3 * 4, 2 * 4, 2 * 4}); // compressed-row 2 x 2
    });
    float v[6] = {1, 2, 3, 4, 5, 6};
    int32_t three = 3, two = 2, nnz = 2, prec = VELM_PREC_FLOAT, ierr = -1;
    int32_t row_ptr[3] = {1, 2, 3}, col_idx[2] = {1, 2};
    velm_put_row_vector_("r", v, &three, &prec, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    velm_put_column_vector_("c", v, &three, &prec, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    velm_put_matrix_("M", v, &two, &three, &prec, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    velm_put_matrix_crs_("S", v, &two, &two, &nnz, row_ptr, col_idx, &prec, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    auto r = finish();
    // Each put adds its request and its pieces, so the four puts start at indices 0, 4, 8 and 13,
    // and each header is one further on.
    ASSERT_EQ(r.size(), 4u + 4u + 5u + 8u);
    EXPECT_EQ(r[1], header(8, 1));
    EXPECT_EQ(r[2], size_field(3));
    EXPECT_EQ(r[5], header(4, 1));
    EXPECT_EQ(r[9], header(16, 1, 0));
    EXPECT_EQ(r[10] + r[11], size_field(2) + size_field(3));
    // Format id 1 sets this apart from the dense matrix above, which has id 0 and no index arrays.
    EXPECT_EQ(r[14], header(16, 1, 1));
    EXPECT_EQ(r[17], size_field(2));
    EXPECT_EQ(r[18], bytes_of(row_ptr, 3)); // 1-based, as given
    EXPECT_EQ(r[19], bytes_of(col_idx, 2));
}

TEST_F(Fortran, GetColumnVectorTakesARowVector)
{
    double v[2] = {7, 8};
    connect([v](FakePeer &peer) {
        // Kind 8 is a row vector, where a column vector has kind 4, and the call must still
        // succeed.
        serve_get(peer, {header(8, 2), size_field(2), bytes_of(v, 2)});
    });
    double into[2] = {};
    int32_t ierr = -1;
    velm_get_column_vector_("r", into, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(into[1], 8.0);
    finish();
}

TEST_F(Fortran, GetMatrixCrsFillsTheCallersArrays)
{
    int32_t row_ptr[3] = {1, 2, 3}, col_idx[2] = {2, 1};
    double val[2] = {5, 6};
    // Captured by reference: the arrays must outlive the script, which finish() joins before they
    // go out of scope.
    connect([&](FakePeer &peer) {
        serve_get(peer, {header(16, 2, 1), size_field(2), size_field(2), size_field(2),
                         bytes_of(row_ptr, 3), bytes_of(col_idx, 2), bytes_of(val, 2)});
    });
    int32_t rp[3] = {}, ci[2] = {}, ierr = -1;
    double v[2] = {};
    // The values come first among the array arguments but last on the connection.
    velm_get_matrix_crs_("S", v, rp, ci, &ierr, 1);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(std::vector<int32_t>(rp, rp + 3), std::vector<int32_t>({1, 2, 3}));
    EXPECT_EQ(ci[0], 2);
    EXPECT_EQ(v[1], 6.0);
    finish();
}

// A value of the wrong kind is read off the connection without touching
// the caller's array, and the next call finds the connection in step.
TEST_F(Fortran, WrongKindIsRefusedAndDrained)
{
    std::vector<double> big(1000, 1.0);
    int32_t row_ptr[3] = {1, 2, 3}, col_idx[2] = {2, 1};
    double val[2] = {5, 6}, x = 42;
    connect([&](FakePeer &peer) {
        serve_get(peer, {header(4, 2), size_field(1000), bytes_of(big.data(), big.size())});
        serve_get(peer, {header(16, 2, 1), size_field(2), size_field(2), size_field(2),
                         bytes_of(row_ptr, 3), bytes_of(col_idx, 2), bytes_of(val, 2)});
        serve_get(peer, {header(1, 2), bytes_of(&x, 1)});
        serve_get(peer, {header(1, 2), bytes_of(&x, 1)});
    });
    // The calls are given the middle element, so there is room for one double. The refused column
    // vector brings 8000 bytes; a changed guard[1] or guard[2] would show that some of them were
    // stored.
    double guard[3] = {-1, -1, -1};
    int32_t ierr = 0;
    CaptureStderr();
    velm_get_scalar_("v", &guard[1], &ierr, 1);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(guard[1], -1.0);
    EXPECT_EQ(guard[2], -1.0);
    velm_get_matrix_("S", &guard[1], &ierr, 1); // no arrays for the indices
    EXPECT_EQ(ierr, -1);
    velm_get_cubic_array_("x", &guard[1], &ierr, 1);
    EXPECT_EQ(ierr, -1);
    std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("it holds a column vector"), std::string::npos) << err;
    EXPECT_EQ(guard[1], -1.0);
    // Succeeds just if the three refused values were read to their last byte; anything left over
    // would be taken for this reply.
    velm_get_scalar_("x", &guard[1], &ierr, 1);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(guard[1], 42.0);
    EXPECT_EQ(guard[2], -1.0);
    finish();
}

} // namespace
