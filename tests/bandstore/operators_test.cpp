// The band operators through the real server: matrix times column vector,
// scaling in place (with the precision conversions the unification asks
// for), the LU solve with one or several right-hand sides, and the format
// operations the server reaches on the way (duplicate, print, conversion to
// dense and to compressed-row).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "band_session.h"

using namespace bandtest;

namespace {

// NaN spreads through any sum or product, so a band padded with it spoils every result that takes
// in a padding slot.
constexpr double nan_pad = std::numeric_limits<double>::quiet_NaN();

// Gives the test matrices a value that depends on row and column differently, so swapped indexes
// show: element(2, 1) is 1 + 2 + 2 = 5, while element(1, 2) is 6. Complex types add i - j as
// imaginary part, so (2, 1) becomes 5+1i. No real part is zero.
template <class T> T element(int64_t i, int64_t j)
{
    // The branch has to be chosen at compile time, because T::value_type does not exist for float
    // or double.
    if constexpr (std::is_same_v<T, cf> || std::is_same_v<T, cd>)
        return T((typename T::value_type)(1 + i + 2 * j), (typename T::value_type)(i - j));
    else
        return (T)(1 + i + 2 * j);
}

// y = A x over the band part only, in double complex.
template <class T> std::vector<cd> reference_product(const Band &A, const std::vector<T> &x)
{
    // Starts at zero and has one entry per row, so a row without band elements, or a matrix
    // without columns, yields 0. x must hold at least A.cols elements.
    std::vector<cd> y((size_t)A.rows);
    for (int64_t i = 0; i < A.rows; ++i)
        for (int64_t j = 0; j < A.cols; ++j)
            if (A.in_band(i, j)) y[(size_t)i] += cd(A.at<T>(i, j)) * cd(x[(size_t)j]);
    return y;
}

// Column k of the element pattern, n long.
template <class T> std::vector<T> pattern_column(int32_t n, int64_t k)
{
    std::vector<T> x;
    for (int32_t i = 0; i < n; ++i) x.push_back(element<T>(i, k));
    return x;
}

// Sends A and x, lets the server multiply and compares y with reference_product. For the real 3 x
// 2 case with kl = 2 and ku = 0, the columns are (1, 2, 3) and (-, 4, 5) and x is (3, 4), so y is
// (3, 6 + 16, 9 + 20) = (3, 22, 29).
template <class T>
void check_product(BandSession &s, int precision, int32_t rows, int32_t cols, int32_t kl,
                   int32_t ku)
{
    SCOPED_TRACE(precision);
    // Padding holds NaN: a product that read it would show.
    const Band A = make_band<T>(precision, rows, cols, kl, ku, element<T>, T(nan_pad));
    const std::vector<T> x = pattern_column<T>(cols, 1);
    s.put("A", A);
    s.put_value("x", vector_of<T>(precision, x));
    s.exec("y = A * x");
    const velmtest::Connection::Value y = s.value("y");
    EXPECT_EQ(y.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(y.precision, precision);
    const std::vector<T> got = elements_of<T>(y.bytes);
    const std::vector<cd> want = reference_product(A, x);
    // Fatal on purpose: the loop below indexes both vectors by the length of got. A failure leaves
    // only this helper, and the calling test goes on with its next shape.
    ASSERT_EQ(got.size(), want.size());
    // The tolerance grows with the expected size and is wide enough for single precision. A NaN
    // difference is never within it, so a padding slot that was read fails here.
    for (size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(std::abs(cd(got[k]) - want[k]), 0, 1e-5 * (1 + std::abs(want[k]))) << k;
}

TEST_F(BandSession, MatrixTimesColumnVectorInEveryFloatingPrecision)
{
    // 3 x 2 with kl = 2, ku = 0 gives a 3-element vector.
    check_product<float>(*this, 1, 3, 2, 2, 0);
    check_product<double>(*this, 2, 3, 2, 2, 0);
    check_product<cf>(*this, 4, 3, 2, 2, 0);
    check_product<cd>(*this, 8, 3, 2, 2, 0);
    // Square, tall and wide shapes with both bandwidths.
    check_product<double>(*this, 2, 6, 6, 1, 2);
    check_product<cd>(*this, 8, 4, 2, 1, 1);
    check_product<cd>(*this, 8, 3, 7, 2, 3);
    // No columns: every element of y is zero.
    check_product<double>(*this, 2, 3, 0, 1, 1);
}

// Bands taller than the threaded BLAS product can take (it overran its work
// buffer from about 1.68 million rows on ten threads or more), under the
// default thread count. Small whole numbers keep every sum exact in every
// precision, so y is compared element by element.
template <class T> void check_tall_product(BandSession &s, int precision, int32_t kl)
{
    SCOPED_TRACE(precision);
    SCOPED_TRACE(kl);
    // 2^21 rows, above the 1.68 million named above.
    constexpr int32_t n = 2097152;
    // Matrix values run from 1 to 7 and vector values from 1 to 5. With kl = ku = 2 a row sums at
    // most five products, so no sum exceeds 5 * 35 = 175, which even float holds exactly.
    const auto a = [](int64_t i, int64_t j) { return T(double(1 + (i + 2 * j) % 7)); };
    const auto x_of = [](int64_t j) { return T(double(1 + j % 5)); };
    const Band A = make_band<T>(precision, n, n, kl, kl, a, T(nan_pad));
    std::vector<T> x((size_t)n);
    for (int64_t j = 0; j < n; ++j) x[(size_t)j] = x_of(j);
    s.put("A", A);
    s.put_value("x", vector_of<T>(precision, x));
    s.exec("y = A * x");
    const std::vector<T> got = elements_of<T>(s.value("y").bytes);
    ASSERT_EQ(got.size(), (size_t)n);
    // Mismatches are counted and reported once after the loop, since a check per row could print
    // two million messages.
    int64_t wrong = 0, first_wrong = -1;
    for (int64_t i = 0; i < n; ++i) {
        T want(0);
        // The column range is clipped to the matrix at both ends. Row 0 with kl = 2 covers columns
        // 0 to 2 and gives 1 * 1 + 3 * 2 + 5 * 3 = 22.
        for (int64_t j = std::max<int64_t>(0, i - kl); j <= std::min<int64_t>(n - 1, i + kl); ++j)
            want += a(i, j) * x_of(j);
        // The counter goes up on each mismatch, but only the first one finds it at 0 and records
        // its row. A NaN in got also counts, as it differs from every number.
        if (got[(size_t)i] != want && wrong++ == 0) first_wrong = i;
    }
    EXPECT_EQ(wrong, 0) << "first wrong row " << first_wrong;
}

TEST_F(BandSession, TallBandTimesVectorUnderTheDefaultThreadCount)
{
    check_tall_product<double>(*this, 2, 0);
    check_tall_product<double>(*this, 2, 2);
    check_tall_product<float>(*this, 1, 2);
    check_tall_product<cd>(*this, 8, 0);
}

TEST_F(BandSession, ScalingChangesTheBandOnlyAndBothOrdersAgree)
{
    // 4 x 4 with kl = ku = 1; the padding's bytes must come back untouched.
    const Band A = make_band<double>(VELM_PREC_DOUBLE, 4, 4, 1, 1, element<double>, -7.0);
    put("A", A);
    put_value("s", scalar_of<double>(VELM_PREC_DOUBLE, 2.0));
    exec("B = A * s; C = s * A");
    // The expected band starts as a copy of A, and only in-band elements are doubled. The padding
    // therefore stays -7 in want, and a server that scaled the whole array would return -14 there
    // and fail the comparison.
    Band want = A;
    for (int64_t i = 0; i < 4; ++i)
        for (int64_t j = 0; j < 4; ++j)
            if (A.in_band(i, j)) want.set<double>(i, j, 2 * A.at<double>(i, j));
    EXPECT_TRUE(band("B").values == want.values);
    EXPECT_TRUE(band("C").values == want.values);
    // The named operand is left as it was.
    EXPECT_TRUE(band("A").values == A.values);
}

// Checks scaling without any conversion, with the scalar on the right for J and W and on the left
// for M.
TEST_F(BandSession, IntegerScalingWrapsAndComplexScalingMultipliesBothParts)
{
    put("I", make_band<int32_t>(
                 VELM_PREC_INT, 2, 2, 0, 1,
                 [](int64_t i, int64_t j) { return i == j ? INT32_MAX : -3; }, 0));
    put_value("two", scalar_of<int32_t>(VELM_PREC_INT, 2));
    put("L", make_band<int64_t>(
                 VELM_PREC_LONG, 2, 2, 1, 0, [](int64_t, int64_t) { return int64_t{3000000000}; },
                 int64_t{0}));
    put_value("three", scalar_of<int64_t>(VELM_PREC_LONG, 3));
    put("Z", make_band<cd>(
                 VELM_PREC_DOUBLE_COMPLEX, 2, 2, 0, 0,
                 [](int64_t i, int64_t) { return cd(1 + i, 2); }, cd()));
    put_value("w", scalar_of<cd>(VELM_PREC_DOUBLE_COMPLEX, cd(0, 1)));
    exec("J = I * two; M = three * L; W = Z * w");
    const Band J = band("J");
    // INT32_MAX * 2 is 2^32 - 2, which keeps its low 32 bits and reads as -2.
    EXPECT_EQ(J.at<int32_t>(0, 0), -2);
    EXPECT_EQ(J.at<int32_t>(0, 1), -6);
    const Band M = band("M");
    EXPECT_EQ(M.precision, VELM_PREC_LONG);
    // 3 * 3000000000 does not fit 32 bits, so a product narrowed to int on the way would show
    // here.
    EXPECT_EQ(M.at<int64_t>(1, 0), int64_t{9000000000});
    const Band W = band("W");
    // Multiplying by i turns a + bi into -b + ai: 1+2i becomes -2+1i, and 2+2i becomes -2+2i.
    // Scaling just the real parts could not give this.
    EXPECT_EQ(W.at<cd>(0, 0), cd(-2, 1));
    EXPECT_EQ(W.at<cd>(1, 1), cd(-2, 2));
}

// One conversion case: the precision codes of the band and of the scalar that forces the wider
// type. The name serves as test suffix, so it must be unique and made of letters, digits and
// underscores.
struct Widening {
    const char *name;
    int32_t from, to;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the raw bytes of the struct.
void PrintTo(const Widening &w, std::ostream *os)
{
    *os << w.name;
}

class BandWidening : public BandSession, public testing::WithParamInterface<Widening> {};

template <class T> T from_double(double v)
{
    if constexpr (std::is_same_v<T, cf> || std::is_same_v<T, cd>)
        return T((typename T::value_type)v, 0);
    else
        return (T)v;
}

// Turns a precision code known at run time into a type: f receives a zero value and reads its type
// with decltype. f is instantiated for all six types and must return the same type for each. Any
// code not listed, not just VELM_PREC_LONG, ends up as int64_t.
template <class F> auto with_type(int precision, F &&f)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return f(float{});
    case VELM_PREC_DOUBLE: return f(double{});
    case VELM_PREC_COMPLEX: return f(cf{});
    case VELM_PREC_DOUBLE_COMPLEX: return f(cd{});
    case VELM_PREC_INT: return f(int32_t{});
    default: return f(int64_t{});
    }
}

// A band of `from` times the scalar one of `to`: the band is converted
// first, and every element arrives with its value.
TEST_P(BandWidening, ScalingByAWiderScalarConvertsTheBand)
{
    const Widening &w = GetParam();
    // With kl = 1 and ku = 0 the five band elements (0,0), (1,0), (1,1), (2,1) and (2,2) have i +
    // j = 0 to 4, so each takes its own value. All are whole numbers, and 2^20 fits float's 24-bit
    // significand, so every conversion is exact and EXPECT_EQ is fair.
    const double values[] = {-1, 3, -5, 7, 1 << 20};
    with_type(w.from, [&](auto f) {
        using F = decltype(f);
        put("A", make_band<F>(
                     w.from, 3, 3, 1, 0,
                     [&](int64_t i, int64_t j) { return from_double<F>(values[i + j]); }, F{}));
        return 0;
    });
    with_type(w.to, [&](auto t) {
        using T = decltype(t);
        // A factor of one leaves the values alone, so any difference comes from the conversion.
        put_value("one", scalar_of<T>(w.to, from_double<T>(1)));
        exec("B = A * one");
        const Band B = band("B");
        EXPECT_EQ(B.precision, w.to);
        for (int64_t i = 0; i < 3; ++i)
            for (int64_t j = std::max<int64_t>(0, i - 1); j <= i; ++j)
                EXPECT_EQ(B.at<T>(i, j), from_double<T>(values[i + j])) << i << "," << j;
        return 0;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, BandWidening,
    testing::Values(Widening{"float_double", 1, 2}, Widening{"float_complex", 1, 4},
                    Widening{"float_double_complex", 1, 8}, Widening{"double_double_complex", 2, 8},
                    Widening{"complex_double_complex", 4, 8}, Widening{"int_float", 16, 1},
                    Widening{"int_double", 16, 2}, Widening{"int_complex", 16, 4},
                    Widening{"int_double_complex", 16, 8}, Widening{"int_long", 16, 32},
                    Widening{"long_double", 32, 2}, Widening{"long_double_complex", 32, 8}),
    [](const testing::TestParamInfo<Widening> &info) { return std::string(info.param.name); });

TEST_F(BandSession, LongToDoubleRoundsToNearest)
{
    // 2^53 + 1 lies halfway between the doubles 2^53 and 2^53 + 2. Rounding to nearest takes the
    // even neighbour, 2^53 = 9007199254740992.
    const int64_t big = (int64_t{1} << 53) + 1;
    put("L", make_band<int64_t>(
                 VELM_PREC_LONG, 2, 2, 0, 0, [&](int64_t, int64_t) { return big; }, int64_t{0}));
    put_value("one", scalar_of<double>(VELM_PREC_DOUBLE, 1.0));
    exec("D = L * one");
    EXPECT_EQ(band("D").at<double>(1, 1), 9007199254740992.0);
}

TEST_F(BandSession, AssignmentCopiesTheWholeArrayAndPrintsTheBandRowByRow)
{
    // Element (i, j) is 1.5 + 10i + j, so a printed value tells its position: 13.5 belongs to (1,
    // 2). The padding value 123 can be searched for in the output.
    const Band A = make_band<double>(
        VELM_PREC_DOUBLE, 3, 3, 1, 1,
        [](int64_t i, int64_t j) { return 1.5 + (double)(10 * i + j); }, 123.0);
    put("A", A);
    put("K", make_band<int32_t>(
                 VELM_PREC_INT, 2, 2, 0, 0,
                 [](int64_t i, int64_t) { return (int32_t)-7 * (int32_t)(i + 1); }, 5));
    put("Z", make_band<cd>(
                 VELM_PREC_DOUBLE_COMPLEX, 2, 2, 1, 0,
                 [](int64_t i, int64_t j) { return cd(1 + i, -2 - j); }, cd(9, 9)));
    // One row and two columns with zero bandwidths: column 1 would have its diagonal at row 1,
    // outside the matrix, so its only slot is padding.
    put("F", make_band<float>(
                 VELM_PREC_FLOAT, 1, 2, 0, 0, [](int64_t, int64_t) { return 0.25f; }, 3.0f));
    exec("B = A; L = K; W = Z; G = F");
    // Compares the stored bytes, so the 123.0 in the padding must be copied as well.
    EXPECT_TRUE(band("B").values == A.values);
    const std::string out = server.out();
    // Elements are expected in row order although the band is stored by column, and positions
    // outside the band, such as (0,2), are left out.
    EXPECT_NE(out.find("  v.d[0,0] = 1.500000e+00\n  v.d[0,1] = 2.500000e+00\n"
                       "  v.d[1,0] = 1.150000e+01\n  v.d[1,1] = 1.250000e+01\n"
                       "  v.d[1,2] = 1.350000e+01\n  v.d[2,1] = 2.250000e+01\n"
                       "  v.d[2,2] = 2.350000e+01\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("1.230000e+02"), std::string::npos) << "padding printed";
    EXPECT_NE(out.find("  v.i[0,0] = -7\n  v.i[1,1] = -14\n"), std::string::npos);
    // A negative imaginary part brings its own sign, so no plus stands before it.
    EXPECT_NE(out.find("  v.z[0,0] = 1.000000e+00-2.000000e+00i\n"
                       "  v.z[1,0] = 2.000000e+00-2.000000e+00i\n"
                       "  v.z[1,1] = 2.000000e+00-3.000000e+00i\n"),
              std::string::npos);
}

TEST_F(BandSession, SumWithADenseMatrixGoesThroughTheDenseForm)
{
    if (dense_id < 0) GTEST_SKIP() << "no dense format";
    // Tall: rows 3 and 4 lie below the band.
    const Band A = make_band<double>(VELM_PREC_DOUBLE, 5, 3, 1, 1, element<double>, nan_pad);
    put("A", A);
    put_value("D", dense_of<double>(2, 5, 3, std::vector<double>(15, 0.5)));
    exec("S = A + D");
    int32_t rows = 0, cols = 0;
    std::string bytes;
    ASSERT_EQ(crstest::get_dense(*conn, "S", &rows, &cols, &bytes), "200 OK\n");
    // Positions outside the band count as zero, so (0,2) and all of row 4 must come out as 0.5.
    // NaN padding carried into the dense form would fail the comparison. The values are whole
    // numbers plus 0.5, hence exact.
    std::vector<double> want = bandtest::dense_of<double>(A);
    for (double &v : want) v += 0.5;
    EXPECT_EQ(elements_of<double>(bytes), want);
}

TEST_F(BandSession, SumWithACompressedRowMatrixKeepsNegativeZeroAndDropsPositiveZero)
{
    // Row 4 lies below the band and stays empty.
    Band A = make_band<double>(
        VELM_PREC_DOUBLE, 5, 3, 1, 0, [](int64_t i, int64_t j) { return i == j ? 0.0 : 2.0; },
        nan_pad);
    // Set afterwards because the generator gives +0.0 on the whole diagonal. The matrix now has
    // +0.0 at (0,0) and (2,2), -0.0 at (1,1) and 2.0 just below the diagonal.
    A.set<double>(1, 1, -0.0);
    put("A", A);
    put("C", crstest::make_crs<double>(VELM_PREC_DOUBLE, 5, 3, {}));
    exec("S = A + C");
    const crstest::Crs S = crs("S");
    // Row 0 loses its +0.0 and is empty, row 1 keeps 2.0 and -0.0, and rows 2 and 3 keep one 2.0
    // each. Running totals of 0, 2, 1, 1, 0 give these offsets.
    EXPECT_EQ(S.row_ptr, (std::vector<int32_t>{0, 0, 2, 3, 4, 4}));
    EXPECT_EQ(S.col_idx, (std::vector<int32_t>{0, 1, 1, 2}));
    const std::vector<double> v = S.as<double>();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], 2.0);
    // -0.0 == 0.0 holds, so the sign bit needs its own check. Adding a stored +0.0 on the way
    // would have cleared it.
    EXPECT_TRUE(std::signbit(v[1]) && v[1] == 0) << v[1];
}

// A diagonally dominant n x n band, so the LU solve is well conditioned.
template <class T> Band system_matrix(int precision, int32_t n, int32_t kl, int32_t ku)
{
    return make_band<T>(
        precision, n, n, kl, ku,
        [&](int64_t i, int64_t j) {
            // In the real 7 x 7 case, row 5 has 10 + 16 / 10 = 11.6 on the diagonal and 1.2 + 1.4
            // + 1.8 = 4.4 beside it. The neighbours grow with their indexes, so with kl + ku of 2
            // or more a large n would lose the dominance.
            return i == j ? T(10) + element<T>(i, j) / T(10) : element<T>(i, j) / T(10);
        },
        T(nan_pad));
}

// Judges x by putting it back into the equation: A * x, computed here in double complex, must give
// b again. No solution has to be known beforehand. The tolerance is absolute and must suit the
// precision.
template <class T> void check_solve(BandSession &s, int precision, double tolerance)
{
    SCOPED_TRACE(precision);
    const int32_t n = 7;
    const Band A = system_matrix<T>(precision, n, 2, 1);
    const std::vector<T> b = pattern_column<T>(n, 3);
    s.put("A", A);
    s.put_value("b", vector_of<T>(precision, b));
    s.exec("x = A \\ b");
    const velmtest::Connection::Value x = s.value("x");
    EXPECT_EQ(x.precision, precision);
    const std::vector<cd> r = reference_product(A, elements_of<T>(x.bytes));
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(std::abs(r[(size_t)i] - cd(b[(size_t)i])), 0, tolerance);
    // LAPACK's band LU writes the factors over its input, so the bytes of A stay the same only if
    // the solve works on another array.
    EXPECT_TRUE(s.band("A").values == A.values) << "A changed";
}

TEST_F(BandSession, SolveWithOneRightHandSideInEveryFloatingPrecision)
{
    check_solve<float>(*this, 1, 1e-4);
    check_solve<double>(*this, 2, 1e-12);
    check_solve<cf>(*this, 4, 1e-4);
    check_solve<cd>(*this, 8, 1e-12);
}

TEST_F(BandSession, SolveWithThreeRightHandSidesFactorsOnce)
{
    if (dense_id < 0) GTEST_SKIP() << "no dense format";
    const int32_t n = 6;
    const Band A = system_matrix<double>(2, n, 1, 2);
    std::vector<double> B;
    // The 18 values go from -2 to 2 and are laid out by columns, so right-hand side c starts at
    // index c * n.
    for (int32_t k = 0; k < 3 * n; ++k) B.push_back((double)(k % 5) - 2);
    put("A", A);
    put_value("B", dense_of<double>(2, n, 3, B));
    // Output adds up over the session; the length taken here limits the later search to what this
    // statement printed.
    const size_t before = server.out().size();
    exec("X = A \\ B");
    int32_t rows = 0, cols = 0;
    std::string bytes;
    ASSERT_EQ(crstest::get_dense(*conn, "X", &rows, &cols, &bytes), "200 OK\n");
    // The shape has to be right before X is cut into columns of n elements below.
    ASSERT_EQ(rows, n);
    ASSERT_EQ(cols, 3);
    const std::vector<double> X = elements_of<double>(bytes);
    for (int32_t c = 0; c < 3; ++c) {
        const std::vector<double> x(X.begin() + c * n, X.begin() + (c + 1) * n);
        const std::vector<cd> r = reference_product(A, x);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(r[(size_t)i].real(), B[(size_t)(c * n + i)], 1e-12) << c << "," << i;
    }
    const std::string out = server.out().substr(before);
    EXPECT_NE(out.find("velm_band_general_band_lu_solve("), std::string::npos);
}

TEST_F(BandSession, SolveFailuresNameTheirCause)
{
    // Column 1 all zero: the second pivot is zero.
    put("S", make_band<double>(
                 VELM_PREC_DOUBLE, 3, 3, 1, 1,
                 [](int64_t i, int64_t j) { return j == 1 ? 0.0 : 1.0 + (double)i; }, 0.0));
    put_value("b", vector_of<double>(VELM_PREC_DOUBLE, {1, 2, 3}));
    // LAPACK counts pivots from 1, so the zero pivot of column 1 is reported as info = 2. In C
    // below, the very first pivot is zero, giving info = 1.
    expect_failure("x = S \\ b", "x", "bandstore: dgbtrf() failed (info = 2)\n");
    put("C", make_band<cf>(
                 VELM_PREC_COMPLEX, 2, 2, 0, 0, [](int64_t, int64_t) { return cf(); }, cf()));
    put_value("c", vector_of<cf>(VELM_PREC_COMPLEX, {cf(1), cf(1)}));
    expect_failure("y = C \\ c", "y", "bandstore: cgbtrf() failed (info = 1)\n");
    if (dense_id >= 0) {
        put("A", system_matrix<double>(2, 3, 1, 1));
        // B has two rows but A has order 3, so the system does not fit together.
        put_value("B", dense_of<double>(2, 2, 2, std::vector<double>(4, 1)));
        expect_failure("X = A \\ B", "X", "");
    }
}

TEST_F(BandSession, SolveOfANonSquareBandIsRefused)
{
    // ?gbtrs solves square systems only; a tall band would have it read
    // pivots that were never written.
    put("T", make_band<double>(
                 VELM_PREC_DOUBLE, 4, 3, 1, 0, [](int64_t, int64_t) { return 1.0; }, 0.0));
    // b has three elements although T has four rows, yet the expected message is about the shape
    // of T.
    put_value("b", vector_of<double>(VELM_PREC_DOUBLE, {1, 2, 3}));
    expect_failure("x = T \\ b", "x", "bandstore: lu_solve: not a square matrix\n");
}

// Without prefer: the modules in load order, solvers and densekit among them.
class BandDefaultOrder : public BandSession {
public:
    // Replaces the base class's SetUp without calling it, so it must check the server and connect
    // itself before a test can use put or exec. If the assertion fails, GoogleTest does not run
    // the test body.
    void SetUp() override
    {
        ASSERT_TRUE(server.started());
        connect();
    }
};

TEST_F(BandDefaultOrder, BandstoreAnswersSolveAndRcondOfABandMatrix)
{
    const Band A = system_matrix<double>(2, 5, 1, 1);
    put("A", A);
    put_value("b", vector_of<double>(VELM_PREC_DOUBLE, {1, 2, 3, 4, 5}));
    const size_t before = server.out().size();
    exec("x = A \\ b; r = rcond(A)");
    const std::vector<cd> r = reference_product(A, elements_of<double>(value("x").bytes));
    // b is 1 to 5, so entry i of A * x must be i + 1.
    for (size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(r[i].real(), (double)(i + 1), 1e-12);
    EXPECT_EQ(value("r").precision, VELM_PREC_DOUBLE);
    const std::string out = server.out().substr(before);
    // The function names in the output show which implementation answered, which the numbers alone
    // could not tell.
    EXPECT_NE(out.find("velm_band_general_band_lu_solve("), std::string::npos) << out;
    EXPECT_NE(out.find("velm_band_func_rcond("), std::string::npos) << out;
}

} // namespace
