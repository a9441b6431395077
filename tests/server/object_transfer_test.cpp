// The server's side of put and get for matrices, in-process over a socket
// pair, with formats whose operations are missing or fail.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/transfer.h"
#include "velm/velm.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Drives velm::recv_object and velm::send_object in a single thread over a socket pair, so
// whatever the client would send is queued before the call. Small stub operations, combined into
// formats, steer each table row to one outcome. A row then compares the result, the text on
// standard error and the bytes that reached the client. The formats are registered once and shared
// by the tests through formats().
int attach_storage(int, velm_object *o)
{
    // Allocated with calloc because release hands it to free.
    o->u.matrix.storage = calloc(1, 8);
    return 0;
}

int refuse(int, velm_object *)
{
    return -1;
}

int release(velm_object *o)
{
    free(o->u.matrix.storage);
    return 0;
}

int refuse_to_dense(velm_object *, velm_object *)
{
    return -1;
}

struct Formats {
    // 9999 is not registered here and stands for an unknown id; the other ids come from the
    // registrations below.
    int unknown = 9999, no_ops, failing, receiving, refusing_dense;
    Formats()
    {
        // Empty braces leave the operations null, so whatever is not assigned below counts as not
        // defined.
        format_proc_table dense = {}, failing_ops = {}, receiving_ops = {}, refusing = {};
        dense.proc_free = release;
        failing_ops.proc_recv = refuse;
        failing_ops.proc_send = refuse;
        receiving_ops.proc_recv = attach_storage;
        receiving_ops.proc_free = release;
        // Copied after receiving_ops is filled in, so receiving works here too and only the
        // conversion to dense differs.
        refusing = receiving_ops;
        refusing.proc_to_dense = refuse_to_dense;
        CaptureStdout();
        velm_register_format(VELM_DENSE_FORMAT_NAME, &dense);
        // A null table still registers the name. The put cases tell this apart from an unknown id:
        // "proc_recv() not defined" against a table that is not found.
        no_ops = velm_register_format("test:no operations", nullptr);
        failing = velm_register_format("test:failing", &failing_ops);
        receiving = velm_register_format("test:receiving", &receiving_ops);
        refusing_dense = velm_register_format("test:refusing dense", &refusing);
        GetCapturedStdout();
    }
};

const Formats &formats()
{
    // A function-local static registers the formats on the first call; later calls get the same
    // ids and register nothing again.
    static const Formats f;
    return f;
}

class MatrixTransfer : public ::testing::Test {
protected:
    int server = -1, client = -1;
    void SetUp() override
    {
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        server = fds[0];
        client = fds[1];
    }
    void TearDown() override
    {
        close(server);
        close(client);
    }
    // Bytes the server has sent so far, without waiting.
    std::string sent()
    {
        // The loop ends when recv returns -1 for an empty queue or 0 for a closed end, so call
        // this only after the server's call has returned.
        std::string all;
        char buf[512];
        ssize_t n;
        while ((n = recv(client, buf, sizeof buf, MSG_DONTWAIT)) > 0) all.append(buf, (size_t)n);
        return all;
    }
};

std::string acks(int n)
{
    std::string blocks;
    // The zeros are added with an explicit length because a C string would end at the first of
    // them; 3 + 29 gives the 32 bytes of a block.
    for (int k = 0; k < n; ++k) blocks += std::string("ACK") + std::string(29, '\0');
    return blocks;
}

struct PutCase {
    const char *what;
    int format;
    int32_t rows, cols;
    // The two differ when only the conversion to dense fails: no object comes back, yet in_step is
    // true because the receive operation had finished. A missing or failing receive leaves both
    // false.
    bool received, in_step;
    std::string err;
};

TEST_F(MatrixTransfer, PutFailuresAreReportedAndNothingIsReturned)
{
    const Formats &f = formats();
    // A matrix with one row or one column also needs proc_to_dense. The receiving format has none,
    // so its 2 x 3 matrix is accepted while its 1 x 4 matrix is refused.
    const std::vector<PutCase> cases = {
        {"unknown format", f.unknown, 2, 2, false, false, "recv_object: proc table not fount\n"},
        {"no receive", f.no_ops, 2, 2, false, false, "recv_object: proc_recv() not defined\n"},
        {"receive fails", f.failing, 2, 2, false, false, "recv_object: proc_recv() failed\n"},
        {"received", f.receiving, 2, 3, true, true, ""},
        {"one row, no conversion", f.receiving, 1, 4, false, true,
         "Error: recv_object: proc_to_dense() not found\n"},
        {"one column, conversion fails", f.refusing_dense, 4, 1, false, true,
         "Error: recv_object: proc_to_dense() failed\n"},
    };
    for (const PutCase &c : cases) {
        // Eight header words followed by rows and cols, 40 bytes in all, are queued at once
        // although the server acknowledges them piece by piece.
        const int32_t pieces[10] = {
            VELM_KIND_MATRIX, VELM_PREC_DOUBLE, c.format, 0, 0, 0, 0, 0, c.rows, c.cols};
        send_all(client, pieces, sizeof pieces, 0);
        // Starts as the opposite of the expected value, so the check passes only if recv_object
        // writes the flag.
        bool in_step = !c.in_step;
        CaptureStdout();
        CaptureStderr();
        velm_object *o = velm::recv_object(server, &in_step);
        const std::string err = GetCapturedStderr();
        GetCapturedStdout();
        EXPECT_EQ(o != nullptr, c.received) << c.what;
        EXPECT_EQ(in_step, c.in_step) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        // An ACK before the header, after it, after rows and after cols.
        EXPECT_EQ(sent(), acks(4)) << c.what;
        if (o) {
            CaptureStdout();
            velm_object_free(o);
            GetCapturedStdout();
        }
    }
}

struct GetCase {
    const char *what;
    int kind, format, result;
    std::string err;
    size_t bytes; // what reaches the client
};

TEST_F(MatrixTransfer, GetFailuresAreReportedOnTheServerOnly)
{
    const Formats &f = formats();
    // A matrix sends its 32-byte header and then rows and cols, 4 bytes each, before the format's
    // operation matters, so even an unknown format yields 40 bytes. A range stops after the header
    // and still returns 0.
    const std::vector<GetCase> cases = {
        {"unknown format", VELM_KIND_MATRIX, f.unknown, -1, "", 32 + 8},
        {"no send", VELM_KIND_MATRIX, f.no_ops, -1, "proc_send() not defined (fatal)\n", 32 + 8},
        {"send fails", VELM_KIND_MATRIX, f.failing, -1, "proc_send() failed (fatal)\n", 32 + 8},
        {"range", VELM_KIND_RANGE, 0, 0, "*** should not reach here (server, line ", 32},
    };
    for (const GetCase &c : cases) {
        velm_object o = {};
        o.kind = c.kind;
        o.precision = c.kind == VELM_KIND_RANGE ? VELM_PREC_INT : VELM_PREC_DOUBLE;
        o.format_id = c.kind == VELM_KIND_RANGE ? 0 : c.format;
        o.u.matrix.rows = o.u.matrix.cols = 2;
        // The ACKs must be waiting before the call, since no other thread could answer while
        // send_object runs.
        const std::string waited = acks(c.kind == VELM_KIND_MATRIX ? 4 : 2);
        send_all(client, waited.data(), waited.size(), 0);
        CaptureStderr();
        EXPECT_EQ(velm::send_object(server, &o), c.result) << c.what;
        const std::string err = GetCapturedStderr();
        // Only the start is compared, because the trap line goes on with a line number.
        EXPECT_EQ(err.substr(0, c.err.size()), c.err) << c.what;
        // An empty expected text matches every prefix above, so this check is what catches
        // unexpected output.
        EXPECT_EQ(c.err.empty(), err.empty()) << c.what;
        const std::string out = sent();
        // Must stop the test on a mismatch, as eight header words are read from out below.
        ASSERT_EQ(out.size(), c.bytes) << c.what;
        const int32_t *header = reinterpret_cast<const int32_t *>(out.data());
        EXPECT_EQ(std::vector<int32_t>(header, header + 8),
                  (std::vector<int32_t>{o.kind, o.precision, o.format_id, 0, 0, 0, 0, 0}));
    }
}

} // namespace
