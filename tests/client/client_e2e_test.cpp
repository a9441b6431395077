// The C entry points against the real server.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "velm/client.h"
#include "velm_test_server.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Distinct bytes for every element; the server moves elements unread.
std::string pattern(std::size_t bytes, int seed)
{
    std::string s(bytes, '\0');
    // Stepping by 37 modulo the prime 251 runs through 251 different values before it repeats. The
    // seed shifts the start: with seed 2 the first bytes are 22 and 59.
    for (std::size_t k = 0; k < bytes; ++k) s[k] = static_cast<char>((k * 37 + seed * 11) % 251);
    return s;
}

// The length comes from `count` and not from the object, so obj.data must hold at least that many
// elements of obj.precision.
std::string bytes_of(const client_object &obj, std::size_t count)
{
    return std::string(static_cast<const char *>(obj.data),
                       count * static_cast<std::size_t>(velm_element_size(obj.precision)));
}

// A server of its own for every test, found through its rendezvous file.
class Client : public testing::Test {
protected:
    // USERPROFILE is how the library finds the rendezvous file, so this has to run before
    // VELM_INIT. It returns void because the ASSERT macros need that.
    void start(velmtest::ServerOptions options = {})
    {
        server_ = std::make_unique<velmtest::Server>(options);
        ASSERT_TRUE(server_->started()) << server_->err();
        setenv("USERPROFILE", server_->dir().c_str(), 1);
    }

    // Silences the trace whatever the caller's environment says; a test that wants it sets the
    // variable again before VELM_INIT.
    void SetUp() override { setenv("VELM_DEBUG", "0", 1); }

    // Runs while server_ still exists, since the fixture's members are destroyed only afterwards.
    // Tests that have already finalised, or never connected, pass through here as well.
    void TearDown() override
    {
        VELM_FINALIZE();
        for (void *p : owned_) std::free(p);
    }

    void connect()
    {
        start();
        ASSERT_EQ(VELM_INIT(), 0);
    }

    // Takes over the arrays of an object that VELM_GET allocated, to be freed in TearDown. Arrays
    // an object does not use may be null, which free ignores. An object pointing at a test's own
    // buffer must not be passed, or that buffer would be freed.
    void own(const client_object &obj)
    {
        owned_.insert(owned_.end(), {obj.data, obj.row_ptr, obj.col_idx});
    }

    // Meaningful only once connected, because the ids come from the list the server sent; a
    // negative id means the format is not in it.
    bool lists(const char *format) { return velm_get_format_id(format) >= 0; }

    std::unique_ptr<velmtest::Server> server_;
    std::vector<void *> owned_;
};

TEST_F(Client, FormatListIsTheServers)
{
    start();
    std::vector<std::string> raw;
    {
        // Reads the list over a plain connection, bypassing the library, to have something
        // independent to compare with. That connection is closed on both sides before VELM_INIT
        // opens its own.
        velmtest::Connection c(server_->port());
        raw = c.handshake();
        c.shutdown_send();
        ASSERT_TRUE(c.peer_closed());
    }
    ASSERT_EQ(VELM_INIT(), 0);
    ASSERT_EQ(velm_get_number_of_formats(), static_cast<int>(raw.size()));
    // An id is the position in the server's list, so name and id must map to each other in both
    // directions, and the first position past the end has no name.
    for (std::size_t id = 0; id < raw.size(); ++id) {
        EXPECT_EQ(velm_get_format_name(static_cast<int>(id)), raw[id]);
        EXPECT_EQ(velm_get_format_id(raw[id].c_str()), static_cast<int>(id));
    }
    EXPECT_EQ(velm_get_format_name(static_cast<int>(raw.size())), nullptr);
}

TEST_F(Client, ServerWithoutModulesListsNoFormats)
{
    start(velmtest::modules_in(""));
    ASSERT_EQ(VELM_INIT(), 0);
    EXPECT_EQ(velm_get_number_of_formats(), 0);
    EXPECT_EQ(velm_get_format_name(0), nullptr);
    // A dense matrix cannot be put where the format is missing.
    double a[4] = {1, 2, 3, 4};
    client_object obj{};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = VELM_PREC_DOUBLE;
    obj.rows = obj.cols = 2;
    obj.format_name = VELM_FORMAT_DENSE;
    obj.data = a;
    // Only the call under test runs while stderr is captured, so the comparison covers its whole
    // output, quotes and newline included.
    CaptureStderr();
    EXPECT_EQ(VELM_PUT("A", &obj), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: unknown format: \"VELM:dense (column major)\"\n");
}

struct Trip {
    int32_t kind;
    int32_t precision;
};

// Takes the server fixture from Client and the kind and precision from the parameter, so every
// combination gets a server of its own.
class RoundTrip : public Client, public testing::WithParamInterface<Trip> {};

// The shape of each kind: a scalar, vectors of 5, a 2 x 3 x 4 cubic array.
client_object shaped(const Trip &t, std::size_t &count)
{
    // Fields a kind does not use stay zero, which lets the test compare all of them after the
    // trip. The cubic array keeps its first extent in kl, hence 2 * 3 * 4 = 24 elements. A matrix
    // kind would fall into the vector case, so it must not be passed.
    client_object obj{};
    obj.kind = t.kind;
    obj.precision = t.precision;
    switch (t.kind) {
    case VELM_KIND_SCALAR: count = 1; break;
    case VELM_KIND_CUBIC_ARRAY:
        obj.kl = 2;
        obj.rows = 3;
        obj.cols = 4;
        count = 24;
        break;
    default: obj.vector_length = 5; count = 5;
    }
    return obj;
}

TEST_P(RoundTrip, ComesBackUnchanged)
{
    connect();
    std::size_t count = 0;
    client_object sent = shaped(GetParam(), count);
    // A cubic array of double complex makes 24 * 16 = 384 bytes. Using the precision as seed gives
    // each precision different contents.
    std::string elements = pattern(count * velm_element_size(sent.precision), sent.precision);
    sent.data = elements.data();
    ASSERT_EQ(VELM_PUT("value", &sent), 0);

    // Into arrays the library allocates ...
    client_object got{};
    // The null data pointer of the zeroed object asks the library to allocate; the test then has
    // to free the arrays, hence own().
    ASSERT_EQ(VELM_GET(&got, "value"), 0);
    own(got);
    EXPECT_EQ(got.kind, sent.kind);
    EXPECT_EQ(got.precision, sent.precision);
    EXPECT_EQ(got.format_id, 0);
    EXPECT_EQ(got.vector_length, sent.vector_length);
    EXPECT_EQ(got.kl, sent.kl);
    EXPECT_EQ(got.rows, sent.rows);
    EXPECT_EQ(got.cols, sent.cols);
    EXPECT_EQ(bytes_of(got, count), elements);

    // ... and into the caller's.
    std::string into(elements.size(), '\0');
    // A non-null data pointer makes the library write there, so the buffer must already be large
    // enough. This object is not passed to own(), because the string keeps its storage.
    client_object again{};
    again.data = into.data();
    ASSERT_EQ(VELM_GET(&again, "value"), 0);
    EXPECT_EQ(again.data, into.data());
    EXPECT_EQ(into, elements);
}

std::vector<Trip> every_kind_and_precision()
{
    std::vector<Trip> trips;
    // Four kinds times six precisions make 24 trips. Matrices are left to the tests further down,
    // since they need a storage format that the server may not list.
    for (int32_t kind :
         {VELM_KIND_SCALAR, VELM_KIND_ROW_VECTOR, VELM_KIND_COLUMN_VECTOR, VELM_KIND_CUBIC_ARRAY})
        for (int32_t precision : {VELM_PREC_FLOAT, VELM_PREC_DOUBLE, VELM_PREC_COMPLEX,
                                  VELM_PREC_DOUBLE_COMPLEX, VELM_PREC_INT, VELM_PREC_LONG})
            trips.push_back({kind, precision});
    return trips;
}

INSTANTIATE_TEST_SUITE_P(EveryKindAndPrecision, RoundTrip,
                         testing::ValuesIn(every_kind_and_precision()),
                         [](const testing::TestParamInfo<Trip> &info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the numeric values are used: a column vector of
                             // doubles becomes kind4_precision2.
                             return "kind" + std::to_string(info.param.kind) + "_precision" +
                                    std::to_string(info.param.precision);
                         });

TEST_F(Client, EmptyVectorRoundTrips)
{
    connect();
    client_object sent{};
    // Length 0 and the null data pointer both come from the zeroed object, so the put has no
    // elements to read.
    sent.kind = VELM_KIND_ROW_VECTOR;
    sent.precision = VELM_PREC_DOUBLE;
    ASSERT_EQ(VELM_PUT("empty", &sent), 0);
    client_object got{};
    ASSERT_EQ(VELM_GET(&got, "empty"), 0);
    own(got);
    EXPECT_EQ(got.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(got.vector_length, 0);
}

TEST_F(Client, PutReplacesAndVariablesOutliveTheConnection)
{
    connect();
    int32_t first = 1, second = 2;
    client_object obj{};
    obj.kind = VELM_KIND_SCALAR;
    obj.precision = VELM_PREC_INT;
    obj.data = &first;
    ASSERT_EQ(VELM_PUT("n", &obj), 0);
    obj.data = &second;
    ASSERT_EQ(VELM_PUT("n", &obj), 0);
    // Ends the connection but not the server, so the value read after the second VELM_INIT can
    // only come from the server's memory.
    ASSERT_EQ(VELM_FINALIZE(), 0);

    ASSERT_EQ(VELM_INIT(), 0);
    int32_t got = 0;
    client_object into{};
    into.data = &got;
    ASSERT_EQ(VELM_GET(&into, "n"), 0);
    EXPECT_EQ(got, 2);
}

TEST_F(Client, GetOfUnknownNameFailsAndTheConnectionGoesOn)
{
    connect();
    client_object obj{};
    CaptureStderr();
    EXPECT_EQ(VELM_GET(&obj, "never_assigned"), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: failed to get data: 404 Not Found\n");
    EXPECT_EQ(obj.data, nullptr);
    // The put after the failed get shows that the error reply was consumed completely and that the
    // next request starts at a clean boundary.
    double x = 3;
    obj.kind = VELM_KIND_SCALAR;
    obj.precision = VELM_PREC_DOUBLE;
    obj.data = &x;
    EXPECT_EQ(VELM_PUT("x", &obj), 0);
}

TEST_F(Client, ExecAtTheLengthLimits)
{
    connect();
    std::string longest = "a = 1";
    // Trailing spaces bring the command to the exact limit while it remains a valid assignment;
    // one more character is refused, with a message that has no newline.
    longest.resize(VELM_MAX_COMMAND_LENGTH, ' ');
    EXPECT_EQ(VELM_EXEC(longest.c_str()), 0);
    CaptureStderr();
    EXPECT_EQ(VELM_EXEC((longest + " ").c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "Error: too long command");
    EXPECT_EQ(VELM_EXEC(""), 0);
    // Requests of one block, and just past it.
    EXPECT_EQ(VELM_EXEC("a = 1"), 0);
    // A request wraps the text in a colon, its length, another colon and a newline. 27 characters
    // give 1 + 2 + 1 + 27 + 1 = 32 bytes, one block, and the extra space in the next call makes it
    // 33.
    EXPECT_EQ(VELM_EXEC("a = 1                      "), 0);
    EXPECT_EQ(VELM_EXEC("a = 1                       "), 0);
    // Still in step: a put and a get after the long requests.
    int64_t x = -9, y = 0;
    client_object obj{};
    obj.kind = VELM_KIND_SCALAR;
    obj.precision = VELM_PREC_LONG;
    obj.data = &x;
    ASSERT_EQ(VELM_PUT("x", &obj), 0);
    // The object keeps its kind and precision from the put; only the destination changes, and y
    // starts at 0 so that -9 must have come from the server.
    obj.data = &y;
    ASSERT_EQ(VELM_GET(&obj, "x"), 0);
    EXPECT_EQ(y, -9);
}

TEST_F(Client, TraceFollowsVelmDebug)
{
    start();
    // The variable is set before each VELM_INIT. Running "0" after "1" also shows that tracing
    // goes off again within one process.
    for (const char *value : {"1", "0"}) {
        setenv("VELM_DEBUG", value, 1);
        CaptureStdout();
        ASSERT_EQ(VELM_INIT(), 0);
        double x = 1;
        client_object obj{};
        obj.kind = VELM_KIND_SCALAR;
        obj.precision = VELM_PREC_DOUBLE;
        obj.data = &x;
        EXPECT_EQ(VELM_PUT("x", &obj), 0);
        EXPECT_EQ(VELM_GET(&obj, "x"), 0);
        EXPECT_EQ(VELM_EXEC("x = 1"), 0);
        // Finalising before the capture ends includes the closing of the connection in what must
        // be silent.
        EXPECT_EQ(VELM_FINALIZE(), 0);
        std::string out = GetCapturedStdout();
        if (std::strcmp(value, "0") == 0) {
            EXPECT_EQ(out, "");
        } else {
            for (const char *line : {"connected to ", "Request: >x\n", "Request: <x\n",
                                     "Request: :5:x = 1\n", "Response: 200 OK\n"})
                EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
        }
    }
}

TEST_F(Client, NoServerRunning)
{
    start();
    // The file still names a port where nobody listens any more, so the failure comes from connect
    // and not from the lookup.
    server_->stop(); // its rendezvous file stays behind
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    EXPECT_EQ(GetCapturedStderr(), "connect: Connection refused\n");
    CaptureStderr();
    EXPECT_EQ(VELM_EXEC("x = 1"), -1);
    EXPECT_NE(GetCapturedStderr(), "");
}

TEST_F(Client, NoRendezvousFile)
{
    start();
    // Has to follow start(), which sets the same variable. The server is up, so only the missing
    // file can make VELM_INIT fail.
    setenv("USERPROFILE", (server_->dir() + "/nowhere").c_str(), 1);
    CaptureStderr();
    EXPECT_EQ(VELM_INIT(), -1);
    EXPECT_NE(GetCapturedStderr().find("is the server running?"), std::string::npos);
}

// Matrices travel through their storage format's module; these run once
// the server lists the format.
TEST_F(Client, DenseMatrixRoundTripsAndOneRowBecomesAVector)
{
    connect();
    if (!lists(VELM_FORMAT_DENSE)) GTEST_SKIP() << "the server lists no dense format";
    double a[6] = {1, 2, 3, 4, 5, 6};
    client_object sent{};
    sent.kind = VELM_KIND_MATRIX;
    sent.precision = VELM_PREC_DOUBLE;
    sent.format_name = VELM_FORMAT_DENSE;
    sent.rows = 2;
    sent.cols = 3;
    sent.data = a;
    ASSERT_EQ(VELM_PUT("A", &sent), 0);
    client_object got{};
    ASSERT_EQ(VELM_GET(&got, "A"), 0);
    own(got);
    EXPECT_EQ(got.kind, VELM_KIND_MATRIX);
    EXPECT_STREQ(got.format_name, VELM_FORMAT_DENSE);
    EXPECT_EQ(got.rows, 2);
    EXPECT_EQ(got.cols, 3);
    EXPECT_EQ(std::memcmp(got.data, a, sizeof a), 0);

    // The same array now serves as a 1 x 3 matrix, so only its first three values count. It comes
    // back as a row vector, with its length in vector_length.
    sent.rows = 1;
    ASSERT_EQ(VELM_PUT("row", &sent), 0);
    client_object row{};
    ASSERT_EQ(VELM_GET(&row, "row"), 0);
    own(row);
    EXPECT_EQ(row.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(row.vector_length, 3);
}

// The index arrays count from the origin the connection announced.
TEST_F(Client, CompressedRowMatrixRoundTripsFromOrigin0)
{
    connect();
    if (!lists(VELM_FORMAT_CRS)) GTEST_SKIP() << "the server lists no compressed-row format";
    // Row 0 holds columns 0 and 2, row 1 column 1, row 2 columns 0 and 2. The pointer array has
    // rows + 1 = 4 entries, the last equal to nnz.
    int32_t row_ptr[4] = {0, 2, 3, 5};
    int32_t col_idx[5] = {0, 2, 1, 0, 2};
    double val[5] = {1, 2, 3, 4, 5};
    client_object sent{};
    sent.kind = VELM_KIND_MATRIX;
    sent.precision = VELM_PREC_DOUBLE;
    sent.format_name = VELM_FORMAT_CRS;
    sent.rows = sent.cols = 3;
    sent.nnz = 5;
    sent.row_ptr = row_ptr;
    sent.col_idx = col_idx;
    sent.data = val;
    ASSERT_EQ(VELM_PUT("S", &sent), 0);
    client_object got{};
    ASSERT_EQ(VELM_GET(&got, "S"), 0);
    own(got);
    EXPECT_STREQ(got.format_name, VELM_FORMAT_CRS);
    ASSERT_EQ(got.nnz, 5);
    EXPECT_EQ(std::vector<int32_t>(got.row_ptr, got.row_ptr + 4),
              std::vector<int32_t>(row_ptr, row_ptr + 4));
    EXPECT_EQ(std::vector<int32_t>(got.col_idx, got.col_idx + 5),
              std::vector<int32_t>(col_idx, col_idx + 5));
    EXPECT_EQ(std::memcmp(got.data, val, sizeof val), 0);
}

TEST_F(Client, BandMatrixRoundTrips)
{
    connect();
    if (!lists(VELM_FORMAT_BAND)) GTEST_SKIP() << "the server lists no band format";
    // 3 x 3 with kl = 1, ku = 0: (kl + ku + 1) * cols stored values.
    float band[6] = {1, 2, 3, 4, 5, 0};
    client_object sent{};
    sent.kind = VELM_KIND_MATRIX;
    sent.precision = VELM_PREC_FLOAT;
    sent.format_name = VELM_FORMAT_BAND;
    sent.rows = sent.cols = 3;
    sent.kl = 1;
    sent.data = band;
    ASSERT_EQ(VELM_PUT("B", &sent), 0);
    client_object got{};
    ASSERT_EQ(VELM_GET(&got, "B"), 0);
    own(got);
    EXPECT_STREQ(got.format_name, VELM_FORMAT_BAND);
    EXPECT_EQ(got.kl, 1);
    EXPECT_EQ(got.ku, 0);
    // The columns are (1, 2), (3, 4) and (5, 0). The last value lies below the matrix and carries
    // no element, so only five are compared.
    EXPECT_EQ(std::memcmp(got.data, band, 5 * sizeof(float)), 0);
}

} // namespace
