// The functions CRS, band and rcond through the real server: conversions in
// both directions (stored-entry rules, bandwidths from the entries, matrices
// of the collection), the refusal of a band too large to exist, and the
// condition estimate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "band_session.h"

using namespace bandtest;
using crstest::Crs;
using crstest::make_crs;

namespace {

TEST_F(BandSession, CrsDropsPositiveZeroKeepsNegativeZeroAndLeavesRowsBelowTheBandEmpty)
{
    // 5 x 3, kl = 1, ku = 1: rows 3 and 4 lie below the band.
    Band A = make_band<double>(
        VELM_PREC_DOUBLE, 5, 3, 1, 1, [](int64_t i, int64_t j) { return (double)(1 + 10 * i + j); },
        0.5);
    A.set<double>(0, 1, 0.0);
    A.set<double>(1, 1, -0.0);
    put("A", A);
    exec("C = CRS(A)");
    const Crs C = crs("C");
    EXPECT_EQ(C.rows, 5);
    EXPECT_EQ(C.cols, 3);
    EXPECT_EQ(C.row_ptr, (std::vector<int32_t>{0, 1, 4, 6, 7, 7}));
    EXPECT_EQ(C.col_idx, (std::vector<int32_t>{0, 0, 1, 2, 1, 2, 2}));
    const std::vector<double> v = C.as<double>();
    EXPECT_TRUE(std::signbit(v[2]) && v[2] == 0);
    EXPECT_EQ(v[6], 33.0);
}

TEST_F(BandSession, CrsOfAnAllZeroBandHasNoEntries)
{
    put("Z", make_band<cf>(
                 VELM_PREC_COMPLEX, 3, 3, 1, 1, [](int64_t, int64_t) { return cf(); }, cf(1, 1)));
    put("K", make_band<int64_t>(
                 VELM_PREC_LONG, 2, 2, 0, 1, [](int64_t i, int64_t j) { return i == j ? 0 : -1; },
                 int64_t{9}));
    exec("C = CRS(Z); L = CRS(K)");
    const Crs C = crs("C");
    EXPECT_EQ(C.precision, VELM_PREC_COMPLEX);
    EXPECT_EQ(C.row_ptr, (std::vector<int32_t>{0, 0, 0, 0}));
    const Crs L = crs("L");
    EXPECT_EQ(L.col_idx, (std::vector<int32_t>{1}));
    EXPECT_EQ(L.as<int64_t>(), (std::vector<int64_t>{-1}));
}

TEST_F(BandSession, BandTakesItsWidthsFromTheStoredEntries)
{
    // Diagonal only.
    put("D", make_crs<double>(VELM_PREC_DOUBLE, 3, 3, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}));
    // An explicitly stored zero at (0, 3), an entry at (3, 1), and (2, 2)
    // twice: the later one stays.
    put("E",
        make_crs<double>(VELM_PREC_DOUBLE, 4, 4, {{0, 3, 0.0}, {2, 2, 5}, {2, 2, 6}, {3, 1, 7}}));
    exec("P = band(D); Q = band(E)");
    const Band P = band("P");
    EXPECT_EQ(P.kl, 0);
    EXPECT_EQ(P.ku, 0);
    EXPECT_EQ(elements_of<double>(P.values), (std::vector<double>{1, 2, 3}));
    const Band Q = band("Q");
    EXPECT_EQ(Q.kl, 2);
    EXPECT_EQ(Q.ku, 3);
    ASSERT_EQ(Q.values.size(), 4u * 6u * sizeof(double));
    for (int64_t i = 0; i < 4; ++i)
        for (int64_t j = 0; j < 4; ++j) {
            const double want = i == 2 && j == 2 ? 6 : i == 3 && j == 1 ? 7 : 0;
            if (Q.in_band(i, j)) {
                EXPECT_EQ(Q.at<double>(i, j), want) << i << "," << j;
            }
        }
    // Padding is zero as well.
    for (double v : elements_of<double>(Q.values)) EXPECT_TRUE(v == 6 || v == 7 || v == 0);
}

TEST_F(BandSession, CrsOfBandGivesBackTheCollectionMatrices)
{
    const std::string dir = velmtest::matrix_dir();
    for (const char *name :
         {"west0067.mtx", "cage5.mtx", "arrow.mtx", "LFAT5.mtx", "complex.mtx"}) {
        SCOPED_TRACE(name);
        Crs m = crstest::read_matrix_market(dir + "/" + name);
        // Without stored zeros and repeats the round trip is exact.
        Crs clean;
        clean.precision = m.precision;
        clean.rows = m.rows;
        clean.cols = m.cols;
        const size_t size = (size_t)velm_element_size(m.precision);
        const std::string zero(size, '\0');
        for (int32_t i = 0; i < m.rows; ++i) {
            std::vector<std::pair<int32_t, std::string>> row;
            for (int32_t k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) {
                std::string v = m.values.substr((size_t)k * size, size);
                if (v == zero) continue;
                auto same = std::find_if(row.begin(), row.end(),
                                         [&](const auto &e) { return e.first == m.col_idx[k]; });
                if (same != row.end()) row.erase(same);
                row.emplace_back(m.col_idx[k], v);
            }
            std::sort(row.begin(), row.end(),
                      [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &e : row) {
                clean.col_idx.push_back(e.first);
                clean.values += e.second;
            }
            clean.end_row();
        }
        put("A", m);
        exec("B = band(A); C = CRS(B)");
        const Crs C = crs("C");
        EXPECT_EQ(C.precision, clean.precision);
        EXPECT_EQ(C.row_ptr, clean.row_ptr);
        EXPECT_EQ(C.col_idx, clean.col_idx);
        EXPECT_TRUE(C.values == clean.values) << "values differ";
    }
}

// An n x n double matrix with entries at (0, n - 1) and (1, 0) only: its
// band has kl = 1, ku = n - 1.
Crs corner_matrix(int32_t n)
{
    Crs A = make_crs<double>(VELM_PREC_DOUBLE, 2, n, {{0, n - 1, 1.0}, {1, 0, 2.0}});
    A.rows = n;
    A.row_ptr.resize((size_t)n + 1, 2);
    return A;
}

TEST_F(BandSession, BandOfAHugeSparseMatrixFailsWithAMessage)
{
    // The band of a 10^6 x 10^6 corner matrix would need 10^6 x (2 x 10^6 - 1)
    // elements.
    put("A", corner_matrix(1000000));
    expect_failure("B = band(A)", "B",
                   "bandstore: band too large (1000000 columns, kl = 1, ku = 999999)");
}

TEST_F(LimitedBandSession, BandBeyondTheMemoryLimitFailsWithAMessage)
{
    // kl = 1, ku = 2999: 3000 x 3001 doubles, 72 MB, within int32 element counts.
    put("A", corner_matrix(3000));
    expect_failure("B = band(A)", "B", "Error: out of memory (band matrix: 72024000 bytes)");
}

TEST_F(LimitedBandSession, TallNarrowBandIsWalkedOnlyWhereItHoldsElements)
{
    // Four band elements in 2^31 - 1 rows: the put, its print and the
    // count before CRS's refusal never visit the empty rows below them.
    const int32_t rows = std::numeric_limits<int32_t>::max();
    put("A", make_band<double>(
                 VELM_PREC_DOUBLE, rows, 2, 1, 0,
                 [](int64_t i, int64_t j) { return 1.0 + (double)i + 10.0 * (double)j; }, 0.0));
    expect_failure("X = CRS(A)", "X", "Error: out of memory (");
}

TEST_F(BandSession, ConversionsRefuseMatricesOfOtherFormats)
{
    put("A", make_band<double>(
                 VELM_PREC_DOUBLE, 2, 2, 0, 0, [](int64_t, int64_t) { return 1.0; }, 0.0));
    put("C", make_crs<double>(VELM_PREC_DOUBLE, 2, 2, {{0, 0, 1.0}, {1, 1, 1.0}}));
    expect_failure("X = CRS(C)", "X", "bandstore: not in VELM:Band format\n");
    expect_failure("X = band(A)", "X", "bandstore: not in VELM:CRS format\n");
    expect_failure("X = rcond(C)", "X", "bandstore: not in VELM:Band format\n");
}

template <class T, class R>
void check_identity_rcond(BandSession &s, int32_t precision, int32_t result)
{
    SCOPED_TRACE(precision);
    s.put("I", make_band<T>(
                   precision, 5, 5, 1, 2, [](int64_t i, int64_t j) { return i == j ? T(1) : T(0); },
                   T(0)));
    s.exec("r = rcond(I)");
    const velmtest::Connection::Value r = s.value("r");
    EXPECT_EQ(r.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(r.precision, result);
    EXPECT_EQ(elements_of<R>(r.bytes), (std::vector<R>{1}));
}

TEST_F(BandSession, RcondOfTheIdentityIsOneInItsRealPrecision)
{
    check_identity_rcond<float, float>(*this, 1, 1);
    check_identity_rcond<double, double>(*this, 2, 2);
    check_identity_rcond<cf, float>(*this, 4, 1);
    check_identity_rcond<cd, double>(*this, 8, 2);
    EXPECT_NE(server.out().find("bandstore: rcond: anorm = 1.000000e+00\n"), std::string::npos);
}

TEST_F(BandSession, RcondMatchesTheOneNormEstimateOfASmallBand)
{
    // [[2, 1], [1, 3]]: inverse [[3, -1], [-1, 2]] / 5, so rcond is
    // 1 / (4 x 4/5) = 5/16 exactly with the 1-norm.
    put("A", make_band<double>(
                 VELM_PREC_DOUBLE, 2, 2, 1, 1,
                 [](int64_t i, int64_t j) { return i == j ? 2.0 + (double)i : 1.0; }, 0.0));
    exec("r = rcond(A)");
    EXPECT_NEAR(elements_of<double>(value("r").bytes)[0], 5.0 / 16, 1e-15);
}

TEST_F(BandSession, RcondFailures)
{
    // A zero column: ?gbtrf reports the zero pivot and rcond fails silently.
    put("S", make_band<double>(
                 VELM_PREC_DOUBLE, 2, 2, 0, 1,
                 [](int64_t, int64_t j) { return j == 0 ? 0.0 : 1.0; }, 0.0));
    const size_t before = server.err().size();
    expect_failure("r = rcond(S)", "r", "");
    EXPECT_EQ(err_since(before).find("bandstore"), std::string::npos) << err_since(before);
    put("T", make_band<double>(
                 VELM_PREC_DOUBLE, 3, 2, 1, 0, [](int64_t, int64_t) { return 1.0; }, 0.0));
    expect_failure("r = rcond(T)", "r", "bandstore: rcond: not a square matrix\n");
    put("K", make_band<int32_t>(
                 VELM_PREC_INT, 2, 2, 0, 0, [](int64_t, int64_t) { return 1; }, 0));
    expect_failure("r = rcond(K)", "r", "bandstore: rcond: integer matrix is not supported\n");
}

} // namespace
