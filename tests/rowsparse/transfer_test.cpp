// Compressed-row matrices through the real server: put and get in every
// precision and both index origins, the row sort on receipt, narrowing of
// one-row matrices through the dense format, real matrices, and refused
// puts that leave nothing stored.
#include <gtest/gtest.h>

#include <complex>
#include <filesystem>

#include "crs_wire.h"

using namespace crstest;
using velmtest::Connection;
using velmtest::Server;

namespace {

// gtest builds a new fixture object for each test, so every test has its own Server and starts on
// a connection with index origin 0. Tests that expect 404 for a name rely on nothing having been
// stored before.
class CrsTransfer : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        connect();
    }
    // The origin is agreed in the handshake and so holds for the whole connection; changing it
    // takes a new one. The format id is read again each time. A failed ASSERT here returns only
    // from connect(), so a test that called it through reconnect() would run on.
    void connect(int origin = 0)
    {
        conn = std::make_unique<Connection>(server.port());
        ASSERT_TRUE(conn->ok());
        format_id = crs_format_id(conn->handshake(origin));
        ASSERT_GE(format_id, 0) << "VELM:CRS not registered";
    }
    // A fresh connection: the refused put has ended the previous one.
    void reconnect(int origin = 0)
    {
        // Closes the old connection first. Assigning in connect() alone would open the new one
        // while the old one was still alive.
        conn.reset();
        connect(origin);
    }
    // Puts m as A and gets it back. EXPECT is used because the function returns a value, so after
    // a failed transfer the caller still receives whatever is in `back`, and its own comparisons
    // report as well.
    Crs round_trip(const Crs &m, int32_t *kind = nullptr)
    {
        EXPECT_EQ(put_crs(*conn, "A", m, format_id), "200 OK\n");
        Crs back;
        int32_t got_kind = 0;
        EXPECT_EQ(get_crs(*conn, "A", &back, &got_kind), "200 OK\n");
        if (kind) *kind = got_kind;
        return back;
    }

    // Declared before conn, so the connection is destroyed first, while the server object still
    // exists.
    Server server;
    std::unique_ptr<Connection> conn;
    int format_id = -1;
};

// 3 x 4 with an empty middle row.
template <class T> Crs sample(int32_t precision, T a, T b, T c)
{
    return make_crs<T>(precision, 3, 4, {{0, 1, a}, {0, 3, b}, {2, 0, c}});
}

// The values are compared as they are held, without choosing an element type, so one helper serves
// every precision.
void expect_same(const Crs &a, const Crs &b)
{
    EXPECT_EQ(a.precision, b.precision);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.cols, b.cols);
    EXPECT_EQ(a.row_ptr, b.row_ptr);
    EXPECT_EQ(a.col_idx, b.col_idx);
    EXPECT_EQ(a.values, b.values);
}

} // namespace

TEST_F(CrsTransfer, RoundTripKeepsEveryPrecision)
{
    // The extremes would expose a detour through a narrower type: 1e300 overflows float, -1e-300
    // becomes zero in it, and 2^40 does not fit in 32 bits.
    const Crs cases[] = {
        sample<float>(1, 1.5f, -2.0f, 3.25f),
        sample<double>(2, 1.5, -2.0, 1e300),
        sample<std::complex<float>>(4, {1, 2}, {-3, 0.5f}, {0, -1}),
        sample<std::complex<double>>(8, {1, 2}, {-3, 0.5}, {0, -1e-300}),
        sample<int32_t>(16, 7, INT32_MIN, INT32_MAX),
        sample<int64_t>(32, 7, INT64_MIN, int64_t{1} << 40),
    };
    for (const Crs &m : cases) {
        SCOPED_TRACE(m.precision);
        int32_t kind = 0;
        const Crs back = round_trip(m, &kind);
        // With more than one row and column the value stays a matrix; smaller shapes change kind,
        // as OneRowMatrixIsStoredAsRowVectorThroughDense shows.
        EXPECT_EQ(kind, VELM_KIND_MATRIX);
        expect_same(back, m);
    }
    // The samples arrive already in order, so the line shows that the sort is run on receipt
    // regardless.
    EXPECT_NE(server.out().find("velm_crs_sort: "), std::string::npos);
}

TEST_F(CrsTransfer, EmptyMatrixTravelsWithAllPieces)
{
    const Crs empty = make_crs<double>(VELM_PREC_DOUBLE, 3, 3, {});
    const Crs back = round_trip(empty);
    expect_same(back, empty);
    // Even without entries there is one pointer per row plus one, all zero.
    EXPECT_EQ(back.row_ptr, (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(CrsTransfer, IndexOriginOneShiftsOnTheWireOnly)
{
    reconnect(1);
    // Row pointers 0 2 2 3 become 1 3 3 4 and columns 1 3 0 become 2 4 1, so both arrays carry the
    // origin.
    Crs one_based = sample<double>(2, 1.0, 2.0, 3.0);
    for (int32_t &p : one_based.row_ptr) ++p;
    for (int32_t &c : one_based.col_idx) ++c;
    ASSERT_EQ(put_crs(*conn, "A", one_based, format_id), "200 OK\n");
    Crs back;
    int32_t kind = 0;
    ASSERT_EQ(get_crs(*conn, "A", &back, &kind), "200 OK\n");
    expect_same(back, one_based);

    reconnect(0); // the stored record is 0-based
    ASSERT_EQ(get_crs(*conn, "A", &back, &kind), "200 OK\n");
    expect_same(back, sample<double>(2, 1.0, 2.0, 3.0));
}

TEST_F(CrsTransfer, RowsAreSortedByColumnOnReceipt)
{
    // Row 0 descending; row 1 with a repeated column among others; row 2 all
    // one column, which keeps its order.
    const Crs unsorted = make_crs<double>(2, 3, 5,
                                          {{0, 4, 40},
                                           {0, 2, 20},
                                           {0, 0, 0.5},
                                           {1, 3, 31},
                                           {1, 1, 11},
                                           {1, 3, 32},
                                           {1, 0, 1},
                                           {2, 2, 1},
                                           {2, 2, 2},
                                           {2, 2, 3}});
    // The sort has to be stable and move each value with its column. In row 1, columns 3 1 3 0
    // become 0 1 3 3, with 31 still ahead of 32 and neither merged nor dropped.
    const Crs back = round_trip(unsorted);
    EXPECT_EQ(back.row_ptr, unsorted.row_ptr);
    EXPECT_EQ(back.col_idx, (std::vector<int32_t>{0, 2, 4, 0, 1, 3, 3, 2, 2, 2}));
    EXPECT_EQ(back.as<double>(), (std::vector<double>{0.5, 20, 40, 1, 11, 31, 32, 1, 2, 3}));
}

TEST_F(CrsTransfer, LongRowInReverseOrderIsSorted)
{
    // Long enough for a sort that handles reversed input badly, in time or in depth of recursion,
    // to be noticed.
    const int32_t n = 20000;
    std::vector<Triplet<double>> entries;
    for (int32_t j = n - 1; j >= 0; --j) entries.push_back({0, j, double(j)});
    // The second, empty row keeps this a matrix; a single row would be turned into a row vector.
    const Crs back = round_trip(make_crs<double>(VELM_PREC_DOUBLE, 2, n, entries));
    // Fatal, because the loop indexes both arrays up to n.
    ASSERT_EQ(back.nnz(), n);
    const std::vector<double> values = back.as<double>();
    for (int32_t k = 0; k < n; ++k) {
        ASSERT_EQ(back.col_idx[k], k);
        ASSERT_EQ(values[k], double(k));
    }
}

TEST_F(CrsTransfer, OneRowMatrixIsStoredAsRowVectorThroughDense)
{
    // Column 1 twice: the later entry wins in the dense form.
    const Crs row =
        make_crs<double>(VELM_PREC_DOUBLE, 1, 4, {{0, 3, 4.0}, {0, 1, 1.0}, {0, 1, 2.0}});
    ASSERT_EQ(put_crs(*conn, "r", row, format_id), "200 OK\n");
    Connection::Value v;
    ASSERT_EQ(conn->get("r", &v), "200 OK\n");
    EXPECT_EQ(v.kind, VELM_KIND_ROW_VECTOR);
    // The sort leaves 1.0 before 2.0 in column 1, and the dense form writes them in that order, so
    // 2 remains. Products and sums add such entries instead.
    EXPECT_EQ(velmtest::as_doubles(v.bytes), (std::vector<double>{0, 2, 0, 4}));
    EXPECT_NE(server.out().find("rowsparse: velm_crs_to_dense(0x"), std::string::npos);

    const Crs column = make_crs<int32_t>(VELM_PREC_INT, 3, 1, {{2, 0, 9}});
    ASSERT_EQ(put_crs(*conn, "c", column, format_id), "200 OK\n");
    ASSERT_EQ(conn->get("c", &v), "200 OK\n");
    EXPECT_EQ(v.kind, VELM_KIND_COLUMN_VECTOR);
    // Three int32 elements of 4 bytes, including the two rows with no stored entry.
    EXPECT_EQ(v.bytes.size(), 12u);

    // A 1 x 1 matrix without entries must give the scalar 0 and not an empty value.
    const Crs single = make_crs<double>(VELM_PREC_DOUBLE, 1, 1, {});
    ASSERT_EQ(put_crs(*conn, "s", single, format_id), "200 OK\n");
    ASSERT_EQ(conn->get("s", &v), "200 OK\n");
    EXPECT_EQ(v.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(velmtest::as_doubles(v.bytes), (std::vector<double>{0}));
}

TEST_F(CrsTransfer, RealMatricesRoundTrip)
{
    const std::string dir = velmtest::matrix_dir();
    for (const char *name : {"west0067.mtx", "494_bus.mtx", "cage5.mtx", "onec.mtx"}) {
        SCOPED_TRACE(name);
        const Crs m = read_matrix_market(dir + "/" + name);
        // An empty matrix would pass the comparisons below without testing anything.
        ASSERT_GT(m.nnz(), 0);
        const Crs back = round_trip(m);
        // Sorting moves entries only within their row, so the pointers must come back unchanged.
        EXPECT_EQ(back.row_ptr, m.row_ptr);
        // Rows come back ascending; the dense picture is the file's.
        if (m.precision == VELM_PREC_DOUBLE_COMPLEX)
            EXPECT_EQ(dense_of<std::complex<double>>(back), dense_of<std::complex<double>>(m));
        else
            EXPECT_EQ(dense_of<double>(back), dense_of<double>(m));
        for (int32_t i = 0; i < back.rows; ++i)
            for (int32_t k = back.row_ptr[i] + 1; k < back.row_ptr[i + 1]; ++k)
                ASSERT_LE(back.col_idx[k - 1], back.col_idx[k]);
    }
}

struct BadPut {
    const char *name;
    Crs matrix;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of BadPut.
// Without it a failure would print the struct's raw bytes.
void PrintTo(const BadPut &b, std::ostream *os)
{
    *os << b.name;
}

class CrsRefusedPut : public CrsTransfer, public testing::WithParamInterface<BadPut> {};

TEST_P(CrsRefusedPut, FailsTheTransferAndStoresNothing)
{
    const Crs &bad = GetParam().matrix;
    // A good value under the same name must survive the refused put.
    ASSERT_EQ(put_crs(*conn, "A", sample<double>(2, 1, 2, 3), format_id), "200 OK\n");
    EXPECT_EQ(put_crs(*conn, "A", bad, format_id), "400 Bad Request\n");
    // The server ends the connection after a refusal, so the gets that follow need a new one.
    EXPECT_TRUE(conn->peer_closed());
    reconnect();
    Crs back;
    int32_t kind = 0;
    ASSERT_EQ(get_crs(*conn, "A", &back, &kind), "200 OK\n");
    expect_same(back, sample<double>(2, 1, 2, 3));
    // The same put under a name never stored before: it must not leave an empty or partial value
    // behind, hence the 404 below.
    EXPECT_EQ(put_crs(*conn, "B", bad, format_id), "400 Bad Request\n");
    reconnect();
    EXPECT_EQ(conn->request("<B\n"), "404 Not Found\n");
}

// Takes m by value, so `good` stays intact for the next case. The lambdas passed in must not
// capture, or they would not convert to a function pointer.
Crs with(Crs m, void (*change)(Crs &))
{
    change(m);
    return m;
}

// Each case below replaces just one of its arrays and keeps that array's length, so the refusal
// can only come from the changed indices.
const Crs good = sample<double>(2, 1, 2, 3); // row_ptr 0 2 2 3, columns 1 3 0

INSTANTIATE_TEST_SUITE_P(
    Malformed, CrsRefusedPut,
    testing::Values(BadPut{"first_pointer_not_zero", with(good,
                                                          [](Crs &m) {
                                                              m.row_ptr = {1, 2, 2, 3};
                                                          })},
                    BadPut{"pointers_decrease", with(good,
                                                     [](Crs &m) {
                                                         // Starts at 0 and ends at 3 as it should; only the
                                                         // step from 2 to 1 is wrong, so checking the two
                                                         // ends would not be enough.
                                                         m.row_ptr = {0, 2, 1, 3};
                                                     })},
                    BadPut{"last_pointer_below_nnz", with(good,
                                                          [](Crs &m) {
                                                              // The third entry would belong to no row.
                                                              m.row_ptr = {0, 2, 2, 2};
                                                          })},
                    BadPut{"last_pointer_above_nnz", with(good,
                                                          [](Crs &m) {
                                                              // Row 2 would reach past the three stored entries.
                                                              m.row_ptr = {0, 2, 2, 4};
                                                          })},
                    BadPut{"negative_pointer", with(good,
                                                    [](Crs &m) {
                                                        m.row_ptr = {0, -5, 2, 3};
                                                    })},
                    BadPut{"column_too_large", with(good,
                                                    [](Crs &m) {
                                                        // Valid columns are 0 to 3, so 4 is the first one
                                                        // out of range.
                                                        m.col_idx = {1, 4, 0};
                                                    })},
                    BadPut{"column_negative", with(good,
                                                   [](Crs &m) {
                                                       m.col_idx = {1, -1, 0};
                                                   })},
                    BadPut{"column_minimum", with(good,
                                                  [](Crs &m) {
                                                      m.col_idx = {INT32_MIN, 1, 0};
                                                  })}),
    [](const testing::TestParamInfo<BadPut> &info) { return std::string(info.param.name); });

TEST_F(CrsTransfer, AbsurdOrNegativeEntryCountIsRefused)
{
    // The messages are sent by hand because the count has to disagree with a 3 x 3 matrix. -1 is a
    // negative size, and INT32_MAX promises gigabytes that never follow.
    for (int64_t nnz : {int64_t{-1}, int64_t{INT32_MAX}}) {
        SCOPED_TRACE(nnz);
        conn->send_block(">A\n");
        ASSERT_EQ(conn->recv_block().substr(0, 3), "ACK");
        const int32_t header[8] = {VELM_KIND_MATRIX, VELM_PREC_DOUBLE, format_id, 0, 0, 0, 0, 0};
        conn->send_bytes(header, sizeof header);
        // Read and dropped so that the next recv_block() gets the answer to the row count and not
        // the one to the header.
        conn->recv_block();
        const int32_t sizes[3] = {3, 3, static_cast<int32_t>(nnz)};
        // Rows and columns are acknowledged one by one. The entry count is sent separately below,
        // as its answer must be the refusal, before any array has been sent.
        for (int k = 0; k < 2; ++k) {
            conn->send_bytes(&sizes[k], 4);
            ASSERT_EQ(conn->recv_block().substr(0, 3), "ACK");
        }
        conn->send_bytes(&sizes[2], 4);
        EXPECT_EQ(conn->reply(), "400 Bad Request\n");
        reconnect();
    }
    // Checked on the connection opened after the last refusal; neither attempt may have created A.
    EXPECT_EQ(conn->request("<A\n"), "404 Not Found\n");
}

TEST_F(CrsTransfer, OriginOneRefusesZeroBasedIndices)
{
    reconnect(1);
    // `good` is 0-based: its first row pointer is 0 where this connection requires 1, and its
    // column 0 would shift to -1.
    EXPECT_EQ(put_crs(*conn, "A", good, format_id), "400 Bad Request\n");
}
