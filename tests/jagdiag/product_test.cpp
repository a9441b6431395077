// JDS matrices through the real server: made by JDS from compressed-row
// matrices, multiplied with column vectors in every precision (equal to the
// compressed-row product of the same matrix), printed diagonal by diagonal,
// and the conversions it refuses.
#include <gtest/gtest.h>

#include <complex>
#include <random>

#include "crs_session.h"

using namespace crstest;
using cf = std::complex<float>;
using cd = std::complex<double>;

namespace {

class JdsSession : public CrsSession {
public:
    void SetUp() override
    {
        CrsSession::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check exec
        // would run on a session that was not set up.
        if (HasFatalFailure()) return;
        exec("prefer jagdiag");
    }
};

// One random value of type T from -50 to 50 times a factor. For real floating types the added
// third has no exact binary form, so sums depend on the order of the additions, which the byte
// comparison in check_product can notice.
template <class T> T entry(std::mt19937 &g)
{
    std::uniform_int_distribution<int> d(-50, 50);
    if constexpr (std::is_same_v<T, cf> || std::is_same_v<T, cd>)
        return T((typename T::value_type)d(g) / 8, (typename T::value_type)d(g) / 4);
    else if constexpr (std::is_floating_point_v<T>)
        return (T)d(g) / 16 + (T)1 / 3;
    else
        // Large enough that products wrap around.
        return (T)d(g) * (sizeof(T) == 4 ? (T)40000000 : (T)100000000007);
}

// rows x cols with very uneven rows: some empty, one long (unless short
// is set: then no row holds more than 8 entries), repeated columns.
template <class T>
Crs uneven(int32_t precision, int32_t rows, int32_t cols, unsigned seed, bool short_rows = false)
{
    // A fixed seed makes the same matrix on each run, so a failure can be repeated.
    std::mt19937 g(seed);
    std::vector<Triplet<T>> entries;
    for (int32_t i = 0; i < rows; ++i) {
        // The conditions are tried in order, and emptiness comes first. With 3000 rows the middle
        // row 1500 (1500 % 7 = 2) is long and gets all 700 columns. Other rows get 0 to 8 entries,
        // or 0 to 6 with short_rows.
        const int32_t length = i % 7 == 3 ? 0
                               : i == rows / 2 && !short_rows
                                   ? cols
                                   : (int32_t)(g() % (short_rows ? 7 : 9));
        // The middle row takes columns 0, 1, 2 and so on, so it repeats none. Other rows draw
        // their columns at random and may hit one twice.
        for (int32_t k = 0; k < length; ++k)
            entries.push_back({i, i == rows / 2 ? k : (int32_t)(g() % cols), entry<T>(g)});
    }
    // Two more entries at row 1, column 0 make sure that a repeated column exists. With short_rows
    // they bring row 1 to at most 6 + 2 = 8 entries.
    entries.push_back({1, 0, entry<T>(g)});
    entries.push_back({1, 0, entry<T>(g)});
    Crs m = make_crs<T>(precision, rows, cols, entries);
    // Columns ascending within a row, as a stored matrix keeps them.
    Crs sorted = m;
    for (int32_t i = 0; i < rows; ++i) {
        // A value travels as its raw sizeof(T) bytes next to its column, so sorting moves the two
        // together.
        std::vector<std::pair<int32_t, std::string>> row;
        for (int32_t k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k)
            row.emplace_back(m.col_idx[k], m.values.substr((size_t)k * sizeof(T), sizeof(T)));
        // The sort has to be stable: entries with the same column keep their order, and with it
        // the order in which a floating-point sum adds them.
        std::stable_sort(row.begin(), row.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (size_t q = 0; q < row.size(); ++q) {
            // A row is written back to the slots it came from, so the row_ptr copied from m still
            // fits.
            sorted.col_idx[(size_t)m.row_ptr[i] + q] = row[q].first;
            sorted.values.replace(((size_t)m.row_ptr[i] + q) * sizeof(T), sizeof(T), row[q].second);
        }
    }
    return sorted;
}

// Checks J * x in two ways: byte for byte against the server's compressed-row product, then
// against a sum computed here, which would also show an error the two server products share. T has
// to be the C++ type of the precision code.
template <class T> void check_product(JdsSession &s, int32_t precision, const Crs &A)
{
    SCOPED_TRACE(precision);
    std::mt19937 g(7);
    std::vector<T> x;
    for (int32_t j = 0; j < A.cols; ++j) x.push_back(entry<T>(g));
    s.put("A", A);
    s.put_value("x", vector_of<T>(precision, x, false));
    s.exec("J = JDS(A); y = J * x; z = A * x");
    const velmtest::Connection::Value y = s.value("y"), z = s.value("z");
    EXPECT_EQ(y.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(y.precision, precision);
    EXPECT_EQ(y.dims, (std::vector<int32_t>{A.rows}));
    // Equality of bytes demands the same additions in the same order, not merely close results.
    // EXPECT_TRUE keeps the raw bytes out of the failure message.
    EXPECT_TRUE(y.bytes == z.bytes) << "JDS and compressed-row products differ";
    // And the product itself, from the triplets in row order.
    const std::vector<T> v = A.as<T>();
    const std::vector<T> got = values_as<T>(y.bytes);
    for (int32_t i = 0; i < A.rows; ++i) {
        T sum{};
        for (int32_t k = A.row_ptr[i]; k < A.row_ptr[i + 1]; ++k) {
            // Signed overflow is undefined in C++, while unsigned arithmetic wraps modulo 2^32 or
            // 2^64. The sum is therefore formed unsigned and cast back.
            if constexpr (std::is_integral_v<T>)
                sum = (T)((std::make_unsigned_t<T>)sum +
                          (std::make_unsigned_t<T>)x[(size_t)A.col_idx[k]] *
                              (std::make_unsigned_t<T>)v[(size_t)k]);
            else
                sum += x[(size_t)A.col_idx[k]] * v[(size_t)k];
        }
        // Wrapped integers must match exactly. For floating types the bound is relative for large
        // sums and about 1e-4 for sums near zero.
        if constexpr (std::is_integral_v<T>)
            ASSERT_EQ(got[(size_t)i], sum) << i;
        else
            ASSERT_NEAR(std::abs(got[(size_t)i] - sum), 0, 1e-4 * (1 + std::abs(sum))) << i;
    }
}

TEST_F(JdsSession, ProductEqualsTheCompressedRowProductInEveryPrecision)
{
    // The second argument is the server's precision code and has to go with T, in check_product
    // and in uneven alike.
    check_product<float>(*this, 1, uneven<float>(1, 300, 40, 1));
    check_product<double>(*this, 2, uneven<double>(2, 300, 40, 2));
    check_product<cf>(*this, 4, uneven<cf>(4, 300, 40, 3));
    check_product<cd>(*this, 8, uneven<cd>(8, 300, 40, 4));
    check_product<int32_t>(*this, 16, uneven<int32_t>(16, 300, 40, 5));
    check_product<int64_t>(*this, 32, uneven<int64_t>(32, 300, 40, 6));
    // More rows than one block of the product; a wide matrix.
    check_product<double>(*this, 2, uneven<double>(2, 3000, 700, 8));
    // Row 2 of the 5 is the long one with 1000 entries. There are then 1000 diagonals, and from
    // the ninth or so on most hold a single entry.
    check_product<cd>(*this, 8, uneven<cd>(8, 5, 1000, 9));
    // Several blocks that at most eight diagonals reach.
    check_product<double>(*this, 2, uneven<double>(2, 2500, 300, 10, true));
    check_product<int32_t>(*this, 16, uneven<int32_t>(16, 2500, 300, 11, true));
}

TEST_F(JdsSession, ProductOfCollectionMatricesEqualsTheCompressedRowProduct)
{
    const std::string dir = velmtest::matrix_dir();
    for (const char *name :
         {"west0067.mtx", "494_bus.mtx", "arrow.mtx", "complex.mtx", "w156.mtx"}) {
        SCOPED_TRACE(name);
        const Crs m = read_matrix_market(dir + "/" + name);
        // The precision read from the file picks the C++ type, since check_product compares
        // elements as T. Whatever is not double complex is taken as double.
        if (m.precision == VELM_PREC_DOUBLE_COMPLEX)
            check_product<cd>(*this, 8, m);
        else
            check_product<double>(*this, 2, m);
    }
}

// Row 1 of A has no entry and must still give an element, 0. The others are 2 * 7 = 14 and 3 * 5 =
// 15. E has no rows but two columns, so x fits it, and its product is a column vector of length 0
// and not a failure.
TEST_F(JdsSession, EmptyRowsGiveZeroAndAMatrixWithoutRowsAnEmptyVector)
{
    put("A", make_crs<double>(VELM_PREC_DOUBLE, 3, 2, {{0, 1, 2.0}, {2, 0, 3.0}}));
    put_value("x", vector_of<double>(VELM_PREC_DOUBLE, {5, 7}, false));
    put("E", make_crs<double>(VELM_PREC_DOUBLE, 0, 2, {}));
    exec("y = JDS(A) * x; z = JDS(E) * x");
    EXPECT_EQ(values_as<double>(value("y").bytes), (std::vector<double>{14, 0, 15}));
    const velmtest::Connection::Value z = value("z");
    EXPECT_EQ(z.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(z.dims, (std::vector<int32_t>{0}));
}

TEST_F(JdsSession, AssignmentPrintsDiagonalByDiagonalWithMatrixRows)
{
    // Rows of 1, 3 and 2 entries: the rows come 1, 2, 0 in diagonal 0.
    put("A", make_crs<int32_t>(VELM_PREC_INT, 3, 3,
                               {{0, 2, 1}, {1, 0, 2}, {1, 1, 3}, {1, 2, 4}, {2, 0, 5}, {2, 2, 6}}));
    put("Z", make_crs<cf>(VELM_PREC_COMPLEX, 2, 2, {{1, 0, cf(1, -2)}}));
    exec("J = JDS(A); K = J; W = JDS(Z)");
    conn->request("<nothing\n"); // the statements have run once this is answered
    const std::string out = server.out();
    const std::string listing = "  v.i[1,0] = 2\n  v.i[2,0] = 5\n  v.i[0,2] = 1\n"
                                "  v.i[1,1] = 3\n  v.i[2,2] = 6\n  v.i[1,2] = 4\n";
    // The same listing has to appear twice, for J and for its copy K. The second search starts one
    // character after the first hit so that it cannot find that one again.
    const size_t first = out.find(listing);
    ASSERT_NE(first, std::string::npos) << out;
    EXPECT_NE(out.find(listing, first + 1), std::string::npos) << "the copy prints the same";
    EXPECT_NE(out.find("  v.c[1,0] = 1.000000e+00-2.000000e+00i\n"), std::string::npos);
}

// J is a matrix in the wrong format and brings a message; s is no matrix and is refused without
// one. In neither case may K come into being.
TEST_F(JdsSession, OnlyCompressedRowMatricesConvert)
{
    put("A", make_crs<double>(VELM_PREC_DOUBLE, 2, 2, {{0, 0, 1.0}}));
    exec("J = JDS(A)");
    expect_failure("K = JDS(J)", "K", "jagdiag: not in VELM:CRS format\n");
    put_value("s", velmtest::scalar_double(2));
    expect_failure("K = JDS(s)", "K", "");
}

} // namespace
