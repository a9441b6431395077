// Band matrices through the real server: put and get in every precision with
// both size-field widths, both byte orders and both index origins (padding
// slots travel with the band), one-column matrices narrowed through the
// dense format, and refused puts that leave the connection in step and
// nothing stored.
#include <gtest/gtest.h>

#include "band_session.h"

using namespace bandtest;

namespace {

struct RoundTrip {
    const char *name;
    int32_t precision;
    Wire wire;
    int32_t rows, cols, kl, ku;
};

void PrintTo(const RoundTrip &r, std::ostream *os)
{
    *os << r.name;
}

class BandRoundTrip : public BandSession, public testing::WithParamInterface<RoundTrip> {};

TEST_P(BandRoundTrip, EveryElementComesBackPaddingIncluded)
{
    const RoundTrip &r = GetParam();
    connect(r.wire);
    Band sent;
    sent.precision = r.precision;
    sent.rows = r.rows;
    sent.cols = r.cols;
    sent.kl = r.kl;
    sent.ku = r.ku;
    sent.values = velmtest::byte_pattern((size_t)r.cols * (size_t)sent.ld() *
                                         (size_t)velm_element_size(r.precision));
    put("A", sent);
    const Band back = band("A");
    EXPECT_EQ(back.precision, r.precision);
    EXPECT_EQ(back.rows, r.rows);
    EXPECT_EQ(back.cols, r.cols);
    EXPECT_EQ(back.kl, r.kl);
    EXPECT_EQ(back.ku, r.ku);
    EXPECT_TRUE(back.values == sent.values) << "elements differ";
}

constexpr Wire little4{4, false, 0}, little8{8, false, 0}, big4{4, true, 0}, big8{8, true, 1};

INSTANTIATE_TEST_SUITE_P(
    Wires, BandRoundTrip,
    testing::Values(
        // 4 x 4, kl = 1, ku = 2: 16 elements, four of them padding.
        RoundTrip{"float_little4", 1, little4, 4, 4, 1, 2},
        RoundTrip{"double_little8", 2, little8, 4, 4, 1, 2},
        RoundTrip{"complex_big4", 4, big4, 4, 4, 1, 2},
        RoundTrip{"double_complex_big8_origin1", 8, big8, 4, 4, 1, 2},
        RoundTrip{"int_big8", 16, big8, 4, 4, 1, 2}, RoundTrip{"long_big4", 32, big4, 4, 4, 1, 2},
        RoundTrip{"double_big4", 2, big4, 4, 4, 1, 2},
        RoundTrip{"double_complex_little4", 8, little4, 4, 4, 1, 2},
        // Rows below the band, columns right of it, a wide band.
        RoundTrip{"tall", 2, little4, 7, 3, 1, 0}, RoundTrip{"wide", 4, big8, 2, 6, 0, 3},
        RoundTrip{"bands_wider_than_matrix", 16, little8, 3, 3, 5, 4},
        RoundTrip{"no_columns", 2, little4, 3, 0, 1, 1}),
    [](const testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

TEST_F(BandSession, OneColumnMatrixBecomesAColumnVectorThroughTheDenseFormat)
{
    if (dense_id < 0) GTEST_SKIP() << "no dense format";
    // 3 x 1 with kl = ku = 1: slot 0 is padding, row 2 lies outside the band.
    const Band b = make_band<double>(
        VELM_PREC_DOUBLE, 3, 1, 1, 1, [](int64_t i, int64_t) { return 5.0 + i; }, -99.0);
    put("v", b);
    const velmtest::Connection::Value v = value("v");
    EXPECT_EQ(v.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(elements_of<double>(v.bytes), (std::vector<double>{5, 6, 0}));
}

struct BadPut {
    const char *name;
    int32_t rows, cols;
    int64_t kl, ku;
    const char *message;
};

void PrintTo(const BadPut &b, std::ostream *os)
{
    *os << b.name;
}

class BandRefusedPut : public BandSession, public testing::WithParamInterface<BadPut> {};

// The refusal comes where the ACK after kl or ku was due, before the client
// sends any element; the server ends the connection and a value already
// bound to the name survives.
TEST_P(BandRefusedPut, IsAnsweredBadRequestAndStoresNothing)
{
    const BadPut &bad = GetParam();
    const Band good = make_band<double>(
        VELM_PREC_DOUBLE, 3, 3, 1, 0, [](int64_t i, int64_t j) { return (double)(10 * i + j); },
        0.0);
    put("A", good);
    Band b;
    b.precision = VELM_PREC_DOUBLE;
    b.rows = bad.rows;
    b.cols = bad.cols;
    b.kl = bad.kl;
    b.ku = bad.ku;
    const size_t before = server.err().size();
    EXPECT_EQ(put_band(*conn, "A", b, band_id), "400 Bad Request\n");
    EXPECT_TRUE(conn->peer_closed());
    EXPECT_NE(err_since(before).find(bad.message), std::string::npos) << err_since(before);
    connect();
    EXPECT_TRUE(band("A").values == good.values);
    EXPECT_EQ(put_band(*conn, "B", b, band_id), "400 Bad Request\n");
    connect();
    EXPECT_EQ(conn->request("<B\n"), "404 Not Found\n");
    // The server goes on serving.
    put("C", good);
    EXPECT_TRUE(band("C").values == good.values);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BandRefusedPut,
    testing::Values(
        BadPut{"negative_kl", 3, 3, -1, 0, "bandstore: invalid lower bandwidth -1"},
        BadPut{"negative_ku", 3, 3, 0, -2, "bandstore: invalid upper bandwidth -2"},
        BadPut{"most_negative_kl", 3, 3, INT32_MIN, 0, "invalid lower bandwidth"},
        // kl + ku + 1 overflows 32 bits.
        BadPut{"bandwidths_overflow", 3, 3, INT32_MAX, INT32_MAX, "bandstore: band too large"},
        // 100000 x 40001 elements: beyond int32 element counts.
        BadPut{"elements_beyond_int32", 100000, 100000, 20000, 20000, "bandstore: band too large"}),
    [](const testing::TestParamInfo<BadPut> &info) { return std::string(info.param.name); });

TEST_F(LimitedBandSession, PutBeyondTheMemoryLimitIsRefusedBeforeItsElements)
{
    // 10^6 columns of 11 doubles: 88 MB, within int32 element counts.
    Band b;
    b.rows = b.cols = 1000000;
    b.kl = b.ku = 5;
    const size_t before = server.err().size();
    EXPECT_EQ(put_band(*conn, "A", b, band_id), "400 Bad Request\n");
    EXPECT_NE(err_since(before).find("Error: out of memory (band matrix: 88000000 bytes)"),
              std::string::npos)
        << err_since(before);
    connect();
    EXPECT_EQ(conn->request("<A\n"), "404 Not Found\n");
    // A band within the limit is served.
    b.rows = b.cols = 1000;
    b.values = velmtest::byte_pattern((size_t)b.cols * (size_t)b.ld() * 8);
    put("A", b);
    EXPECT_TRUE(band("A").values == b.values);
}

} // namespace
