// The compressed-row operators, functions and subscripts through the real
// server's interpreter, each against a dense reference computed here.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <map>

#include "crs_session.h"
#include "crs_wire.h"

using namespace crstest;
using velmtest::Connection;
using velmtest::Server;

namespace {

using cd = std::complex<double>;

// Row-major dense picture, summing repeated columns (what products see).
template <class T> std::vector<T> summed(const Crs &m)
{
    // The cast comes before the multiplication so that the size is computed in size_t and not in
    // int32_t. The vector starts zeroed, so a position without a stored entry reads as 0.
    std::vector<T> out((size_t)m.rows * m.cols);
    const std::vector<T> v = m.as<T>();
    for (int32_t i = 0; i < m.rows; ++i)
        for (int32_t k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k)
            out[(size_t)i * m.cols + m.col_idx[k]] += v[k];
    return out;
}

// Repeated columns pass, since only a step down is a failure. The inner loop starts at the row's
// second entry, so rows with no entry or one entry compare nothing. ASSERT_LE leaves only this
// helper; the calling test runs on.
void expect_rows_ascend(const Crs &m)
{
    for (int32_t i = 0; i < m.rows; ++i)
        for (int32_t k = m.row_ptr[i] + 1; k < m.row_ptr[i + 1]; ++k)
            ASSERT_LE(m.col_idx[k - 1], m.col_idx[k]) << "row " << i;
}

// 3 x 4 double: an empty middle row, column 2 unused.
Crs sample_double()
{
    return make_crs<double>(VELM_PREC_DOUBLE, 3, 4, {{0, 0, 1}, {0, 3, -2}, {2, 1, 3}, {2, 3, 4}});
}
Crs other_double()
{
    // Shares just the positions (0,3) and (2,1) with sample_double(). It also fills the row that
    // is empty there and starts row 2 one column earlier, so a merge meets entries of A alone, of
    // B alone and of both.
    return make_crs<double>(VELM_PREC_DOUBLE, 3, 4, {{0, 3, 5}, {1, 2, 7}, {2, 0, -1}, {2, 1, -3}});
}
Crs sample_complex()
{
    // Every entry has a nonzero imaginary part, so a missed or doubled conjugation changes each
    // value.
    return make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 3,
                        {{0, 0, {1, 2}}, {0, 2, {-3, 1}}, {1, 1, {0, -1}}});
}

} // namespace

TEST_F(CrsSession, UnaryOperators)
{
    put("A", sample_double());
    put("Z", sample_complex());
    // As the results below show, ' conjugates while it transposes and ~ only conjugates. A'~ and
    // Z~' therefore both come out as the plain transpose, the second conjugation undoing the
    // first.
    exec("N = -A; T = A'~; Ac = A~; Zc = Z~; Zh = Z'; Zt = Z~'; Nz = -Z; Z0 = Z + -Z");
    const Crs N = matrix("N");
    EXPECT_EQ(N.as<double>(), (std::vector<double>{-1, 2, -3, -4}));
    const Crs T = matrix("T");
    EXPECT_EQ(T.rows, 4);
    EXPECT_EQ(T.cols, 3);
    EXPECT_EQ(T.row_ptr, (std::vector<int32_t>{0, 1, 2, 2, 4})); // column 2 gives an empty row
    EXPECT_EQ(T.col_idx, (std::vector<int32_t>{0, 2, 0, 2}));
    EXPECT_EQ(T.as<double>(), (std::vector<double>{1, 3, -2, 4}));

    EXPECT_EQ(matrix("Zc").as<cd>(), (std::vector<cd>{{1, -2}, {-3, -1}, {0, 1}}));
    EXPECT_EQ(matrix("Nz").as<cd>(), (std::vector<cd>{{-1, -2}, {3, -1}, {0, 1}}));
    EXPECT_EQ(matrix("Ac").values, sample_double().values); // conjugating a real matrix
    const Crs Z0 = matrix("Z0");                            // stored zeros at every position of Z
    // Z + -Z cancels every value but must keep the pattern, so the columns are compared as well as
    // the three zeros.
    EXPECT_EQ(Z0.col_idx, sample_complex().col_idx);
    EXPECT_EQ(Z0.as<cd>(), std::vector<cd>(3));
    const Crs Zh = matrix("Zh");
    // Z holds columns 0 and 2 in row 0 and column 1 in row 1. Its transpose has three rows of one
    // entry each, which came from rows 0, 1 and 0.
    EXPECT_EQ(Zh.col_idx, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(Zh.as<cd>(), (std::vector<cd>{{1, -2}, {0, 1}, {-3, -1}}));
    // Same order as Zh, but with the signs of the imaginary parts as they are in Z.
    EXPECT_EQ(matrix("Zt").as<cd>(), (std::vector<cd>{{1, 2}, {0, -1}, {-3, 1}}));
    // The operand itself is left alone.
    EXPECT_EQ(matrix("A").as<double>(), sample_double().as<double>());
}

TEST_F(CrsSession, ProductsWithVectorsAndScalars)
{
    put("A", sample_double());
    put_value("x", vector_of<double>(VELM_PREC_DOUBLE, {1, 2, 3, 4}, false));
    // The powers of ten show which row of A each product came from. The 10 falls on the empty row,
    // so it must not turn up in z: column 3 is 1 * -2 + 100 * 4 = 398.
    put_value("r", vector_of<double>(VELM_PREC_DOUBLE, {1, 10, 100}, true));
    put_value("s", scalar_of<double>(VELM_PREC_DOUBLE, 2.5));
    exec("y = A * x; z = r * A; B = A * s; C = s * A");
    Connection::Value y = value("y");
    EXPECT_EQ(y.kind, VELM_KIND_COLUMN_VECTOR);
    // Row 0 is 1 * 1 + -2 * 4 and row 2 is 3 * 2 + 4 * 4. The empty row must still give an
    // element, a zero.
    EXPECT_EQ(velmtest::as_doubles(y.bytes), (std::vector<double>{1 - 8, 0, 6 + 16}));
    Connection::Value z = value("z");
    EXPECT_EQ(z.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(velmtest::as_doubles(z.bytes), (std::vector<double>{1, 300, 0, -2 + 400}));
    EXPECT_EQ(matrix("B").as<double>(), (std::vector<double>{2.5, -5, 7.5, 10}));
    EXPECT_EQ(matrix("C").as<double>(), (std::vector<double>{2.5, -5, 7.5, 10}));
    // An address follows in the printed line, so only the text up to 0x can be matched.
    EXPECT_NE(server.out().find("rowsparse_op: matrix_scalar_product(0x"), std::string::npos);
}

TEST_F(CrsSession, SumsDifferencesAndElementwise)
{
    put("A", sample_double());
    put("B", other_double());
    exec("S = A + B; D = A - B; P = A *@ B; Z = A + -A");
    // The reference is built from the local samples, not from what the server returns, so an error
    // in put or get would show here too.
    const std::vector<double> a = summed<double>(sample_double()),
                              b = summed<double>(other_double());
    std::vector<double> sum(a.size()), diff(a.size()), prod(a.size());
    for (size_t k = 0; k < a.size(); ++k) {
        sum[k] = a[k] + b[k];
        diff[k] = a[k] - b[k];
        prod[k] = a[k] * b[k];
    }
    const Crs S = matrix("S"), D = matrix("D"), P = matrix("P"), Z = matrix("Z");
    EXPECT_EQ(summed<double>(S), sum);
    EXPECT_EQ(summed<double>(D), diff);
    EXPECT_EQ(summed<double>(P), prod);
    expect_rows_ascend(S);
    expect_rows_ascend(D);
    // Four entries on each side, less the two positions they share.
    EXPECT_EQ(S.nnz(), 6); // (0,3) and (2,1) pair
    // The elementwise product keeps only positions stored in both operands, here -2 * 5 and 3 *
    // -3.
    EXPECT_EQ(P.nnz(), 2);
    EXPECT_EQ(Z.nnz(), 4); // stored zeros stay
    EXPECT_EQ(Z.as<double>(), (std::vector<double>{0, 0, 0, 0}));
    const std::string out = server.out();
    // The sum reports 2, the number of shared positions. The difference reports 4 for the same two
    // patterns, so the two counts can't be checked with one expected value.
    EXPECT_NE(out.find("velm_crs_add_matrix_matrix: flop = 2\n"), std::string::npos);
    EXPECT_NE(out.find("velm_crs_sub_matrix_matrix: flop = 4\n"), std::string::npos);
}

TEST_F(CrsSession, ElementwiseQuotient)
{
    const Crs a = make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 7}, {0, 2, -7}, {1, 1, 9}});
    // Stores one position more than A, (0,1). It has no dividend there, so Q must have no entry
    // for it.
    const Crs b =
        make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 2}, {0, 1, 5}, {0, 2, 2}, {1, 1, -4}});
    put("A", a);
    put("B", b);
    exec("Q = A /@ B");
    const Crs Q = matrix("Q");
    EXPECT_EQ(Q.col_idx, (std::vector<int32_t>{0, 2, 1}));
    // 7 / 2 gives 3, -7 / 2 gives -3 and not -4, and 9 / -4 gives -2.
    EXPECT_EQ(Q.as<int32_t>(), (std::vector<int32_t>{3, -3, -2})); // truncation toward zero

    // An entry of A where B has none, a zero divisor, INT_MIN / -1.
    put("C", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 7}, {1, 2, 1}}));
    // Row 1 of E is empty, so C's entry at (1,2) is divided by an absent value. That counts as
    // division by zero, just as a stored zero does.
    put("E", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 2}}));
    expect_failure("Q1 = C /@ E", "Q1", "velm_crs_div_matrix_elementwise: division by zero\n");
    // Here every entry of C has a partner, which leaves the stored zero at (0,0) as the only cause
    // of the failure.
    put("F", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 0}, {1, 2, 1}}));
    expect_failure("Q2 = C /@ F", "Q2", "velm_crs_div_matrix_elementwise: division by zero\n");
    // The quotient would be 2147483648, one more than INT32_MAX.
    put("G", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, INT32_MIN}}));
    put("H", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, -1}}));
    expect_failure("Q3 = G /@ H", "Q3", "velm_crs_div_matrix_elementwise: integer overflow\n");
    // An entry of A after B's last one in its row; a zero divisor in a later
    // row outranks an overflow in an earlier one.
    put("J", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 4}, {0, 2, 4}}));
    // In row 0 the divisors end at column 0 while J goes on to column 2. The next stored entry of
    // M belongs to row 1 and must not be taken as the partner.
    put("M", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, 2}, {1, 1, 5}}));
    expect_failure("Q4 = J /@ M", "Q4", "velm_crs_div_matrix_elementwise: division by zero\n");
    put("O", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, INT32_MIN}, {1, 1, 1}}));
    put("P", make_crs<int32_t>(VELM_PREC_INT, 2, 3, {{0, 0, -1}, {1, 1, 0}}));
    // Q3 has already put an overflow message on stderr. Searching from this offset limits the
    // check to what Q5 writes.
    const size_t before = server.err().size();
    expect_failure("Q5 = O /@ P", "Q5", "velm_crs_div_matrix_elementwise: division by zero\n");
    EXPECT_EQ(server.err().find("integer overflow", before), std::string::npos) << server.err();

    put("X", make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2, {{0, 1, {1, 1}}}));
    put("Y", make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2, {{0, 0, {3, 3}}, {0, 1, {0, 2}}}));
    exec("W = X /@ Y"); // B's entry without a partner gives nothing
    const Crs W = matrix("W");
    EXPECT_EQ(W.col_idx, (std::vector<int32_t>{1}));
    // (1+i) / 2i = (1+i) * -2i / 4 = 0.5 - 0.5i.
    EXPECT_EQ(W.as<cd>(), (std::vector<cd>{{0.5, -0.5}}));
}

TEST_F(CrsSession, MatrixProduct)
{
    // Products landing in one column of a row are combined.
    const Crs a =
        make_crs<double>(VELM_PREC_DOUBLE, 2, 3, {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}, {1, 2, -1}});
    // Row 1 is given with column 1 before column 0, yet the rows of C are expected in ascending
    // order.
    const Crs b =
        make_crs<double>(VELM_PREC_DOUBLE, 3, 2, {{0, 1, 1}, {1, 1, 10}, {1, 0, 4}, {2, 1, 100}});
    put("A", a);
    put("B", b);
    exec("C = A * B");
    const Crs C = matrix("C");
    EXPECT_EQ(C.rows, 2);
    EXPECT_EQ(C.cols, 2);
    EXPECT_EQ(C.row_ptr, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(C.col_idx, (std::vector<int32_t>{0, 1, 1}));
    // C(0,0) is 2 * 4. Three products meet in C(0,1): 1 * 1, 2 * 10 and 3 * 100. C(1,1) is -1 *
    // 100.
    EXPECT_EQ(C.as<double>(), (std::vector<double>{8, 1 + 20 + 300, -100}));
    // Five products of stored entries, four for row 0 and one for row 1, are counted as two
    // operations each.
    EXPECT_NE(server.out().find("velm_crs_mul_matrix_matrix: flop = 10\n"), std::string::npos);

    // Three complex products, 8 flops each.
    put("X", make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2,
                          {{0, 0, {1, 1}}, {0, 1, {2, 0}}, {1, 0, {0, 1}}}));
    put("Y", make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2, {{0, 1, {0, 1}}, {1, 0, {3, 0}}}));
    exec("W = X * Y");
    const Crs W = matrix("W");
    EXPECT_EQ(W.row_ptr, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(W.col_idx, (std::vector<int32_t>{0, 1, 1}));
    // W(0,0) = 2 * 3, W(0,1) = (1+i) * i = -1+i, and W(1,1) = i * i = -1.
    EXPECT_EQ(W.as<cd>(), (std::vector<cd>{{6, 0}, {-1, 1}, {-1, 0}}));
    EXPECT_NE(server.out().find("velm_crs_mul_matrix_matrix: flop = 24\n"), std::string::npos);
}

// y = A * x, C = A * A and the transpose of a real matrix against dense
// products computed here.
template <class T> void check_real_matrix(CrsSession &s, const Crs &m)
{
    // The matrix must be square: n also serves as the column count when the dense picture is
    // indexed, and A * A needs it anyway.
    const int32_t n = m.rows;
    std::vector<T> x(m.cols);
    // The values cycle through 1 to 7 and are never zero, so every column of A weighs in y, and
    // neighbouring columns differ in weight.
    for (int32_t k = 0; k < m.cols; ++k) x[k] = T(1.0 + k % 7);
    s.put("A", m);
    s.put_value("x", vector_of<T>(m.precision, x, false));
    s.exec("y = A * x; C = A * A; T = A'~");
    const std::vector<T> d = summed<T>(m);
    // Both accumulators start at zero and are filled by the += below. The cost of c grows with the
    // cube of n, so a large matrix in the caller's list would make the test slow.
    std::vector<T> y(n), c((size_t)n * n);
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) {
            y[i] += d[(size_t)i * n + j] * x[j];
            for (int32_t k = 0; k < n; ++k)
                c[(size_t)i * n + j] += d[(size_t)i * n + k] * d[(size_t)k * n + j];
        }
    const std::vector<T> got_y = values_as<T>(s.value("y").bytes);
    // Must be fatal: the loop below indexes got_y by the expected length.
    ASSERT_EQ(got_y.size(), y.size());
    // The server may add the terms in another order, so rounding can differ. The bound is relative
    // for large results and absolute near zero, and std::abs turns a complex difference into the
    // real number EXPECT_NEAR needs.
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(std::abs(got_y[i] - y[i]), 0, 1e-9 * (1 + std::abs(y[i])));
    const Crs C = s.matrix("C");
    expect_rows_ascend(C);
    const std::vector<T> got_c = summed<T>(C);
    for (size_t k = 0; k < c.size(); ++k)
        ASSERT_NEAR(std::abs(got_c[k] - c[k]), 0, 1e-9 * (1 + std::abs(c[k])));
    // A transpose only moves values and rounds nothing, so exact equality is required here.
    const std::vector<T> t = summed<T>(s.matrix("T"));
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) ASSERT_EQ(t[(size_t)j * n + i], d[(size_t)i * n + j]);
}

TEST_F(CrsSession, RealMatrixProductsMatchDense)
{
    const std::string dir = velmtest::matrix_dir();
    for (const char *name : {"west0067.mtx", "cage5.mtx", "onec.mtx"}) {
        SCOPED_TRACE(name);
        const Crs m = read_matrix_market(dir + "/" + name);
        // Whatever is not double complex is read as double, so a file added to the list has to
        // load as one of these two precisions.
        if (m.precision == VELM_PREC_DOUBLE_COMPLEX)
            check_real_matrix<cd>(*this, m);
        else
            check_real_matrix<double>(*this, m);
    }
}

TEST_F(CrsSession, OperandsOfDifferentPrecisionsAreWidened)
{
    const Crs a = make_crs<int32_t>(VELM_PREC_INT, 2, 2, {{0, 0, 3}, {1, 1, -4}});
    put("A", a);
    // 0.5 is exact in float, so the widened value can be compared with ==.
    put("F", make_crs<float>(VELM_PREC_FLOAT, 2, 2, {{0, 1, 0.5f}}));
    put("B", make_crs<double>(VELM_PREC_DOUBLE, 2, 2, {{0, 0, 0.5}}));
    put("Z", make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2, {{1, 0, {0, 1}}}));
    put_value("x", vector_of<cd>(VELM_PREC_DOUBLE_COMPLEX, {{1, 1}, {2, 0}}, false));
    // Does not fit in 32 bits, so neither the scalar nor the products in L could be held as int.
    put_value("big", scalar_of<int64_t>(VELM_PREC_LONG, 3000000000));
    exec("S = A + B; T = A + Z; U = F + Z; y = A * x; L = A * big");
    const Crs S = matrix("S");
    EXPECT_EQ(S.precision, VELM_PREC_DOUBLE);
    // (0,0) is 3 + 0.5. (1,1) is stored only in A and must be converted too, although nothing is
    // added to it.
    EXPECT_EQ(S.as<double>(), (std::vector<double>{3.5, -4}));
    const Crs T = matrix("T");
    EXPECT_EQ(T.precision, VELM_PREC_DOUBLE_COMPLEX);
    EXPECT_EQ(T.as<cd>(), (std::vector<cd>{{3, 0}, {0, 1}, {-4, 0}}));
    const Crs U = matrix("U");
    EXPECT_EQ(U.precision, VELM_PREC_DOUBLE_COMPLEX);
    // Neither operand is int here: float joins with double complex, and the patterns don't
    // overlap, so each value passes through with a conversion at most.
    EXPECT_EQ(U.as<cd>(), (std::vector<cd>{{0.5, 0}, {0, 1}}));
    velmtest::Connection::Value y = value("y");
    EXPECT_EQ(y.precision, VELM_PREC_DOUBLE_COMPLEX);
    // 3 * (1+i) and -4 * 2, an int matrix times a complex vector.
    EXPECT_EQ(values_as<cd>(y.bytes), (std::vector<cd>{{3, 3}, {-8, 0}}));
    // A long scalar widens the int matrix to long.
    const Crs L = matrix("L");
    EXPECT_EQ(L.precision, VELM_PREC_LONG);
    EXPECT_EQ(L.as<int64_t>(), (std::vector<int64_t>{9000000000, -12000000000}));
}

TEST_F(CrsSession, AssignmentPrintsEveryStoredEntry)
{
    // Column 2 is stored twice in row 0. The listing must show both entries in stored order and
    // not their sum.
    put("A", make_crs<double>(VELM_PREC_DOUBLE, 2, 3, {{0, 2, 1.5}, {0, 2, -2}, {1, 0, 4}}));
    put("K", make_crs<int32_t>(VELM_PREC_INT, 2, 2, {{1, 1, -7}}));
    put("Z", make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2, {{0, 1, {1, -2}}}));
    exec("B = A; L = K; W = Z");
    matrix("W"); // the statements have run once the get is answered
    const std::string out = server.out();
    // Matched as one string, so the three lines must follow each other with nothing between them.
    EXPECT_NE(out.find("  v.d[0,2] = 1.500000e+00\n  v.d[0,2] = -2.000000e+00\n"
                       "  v.d[1,0] = 4.000000e+00\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  v.i[1,1] = -7\n"), std::string::npos);
    EXPECT_NE(out.find("  v.z[0,1] = 1.000000e+00-2.000000e+00i\n"), std::string::npos);
}

TEST_F(CrsSession, SumWithDenseMatrixChangesTheDenseOperand)
{
    // Row 0 stores column 1 twice: both values are added.
    put("C", make_crs<double>(VELM_PREC_DOUBLE, 2, 2, {{0, 1, 1}, {0, 1, 2}, {1, 0, 10}}));
    // By rows this is 1 3 / 2 4.
    put_value("D", dense_matrix(2, 2, {1, 2, 3, 4})); // column-major
    exec("E = D + C; F = C + D");
    for (const char *name : {"E", "F", "D"}) {
        int32_t rows = 0, cols = 0;
        std::string bytes;
        ASSERT_EQ(get_dense(*conn, name, &rows, &cols, &bytes), "200 OK\n") << name;
        EXPECT_EQ(rows, 2);
        // C adds 1 + 2 at (0,1) and 10 at (1,0), which makes the rows 1 6 / 12 4, or 1 12 6 4 by
        // columns. D is read back too and has to hold what was put.
        const std::vector<double> expected =
            name[0] == 'D' ? std::vector<double>{1, 2, 3, 4} : std::vector<double>{1, 12, 6, 4};
        EXPECT_EQ(velmtest::as_doubles(bytes), expected) << name;
    }
}

// Every widening of the precision join, through A + B with the narrower A:
// the server converts A with the format's precision conversion.
struct Widening {
    // VELM_PREC codes, the narrower one first. The sum is expected in the precision of `to`.
    int from, to;
    const char *name;
};

// CrsSession is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class CrsWidening : public CrsSession, public testing::WithParamInterface<Widening> {};

// Builds a 2 x 2 diagonal matrix in the asked precision. The casts are explicit because braces
// refuse narrowing conversions, and a and b must be representable in the target for the comparison
// to be exact. A code not listed falls through to long.
Crs two_entries(int precision, double a, double b)
{
    const std::vector<Triplet<double>> t{{0, 0, a}, {1, 1, b}};
    switch (precision) {
    case VELM_PREC_FLOAT:
        return make_crs<float>(VELM_PREC_FLOAT, 2, 2, {{0, 0, (float)a}, {1, 1, (float)b}});
    case VELM_PREC_DOUBLE: return make_crs<double>(VELM_PREC_DOUBLE, 2, 2, t);
    case VELM_PREC_COMPLEX:
        return make_crs<std::complex<float>>(VELM_PREC_COMPLEX, 2, 2,
                                             {{0, 0, {(float)a, 0}}, {1, 1, {(float)b, 0}}});
    case VELM_PREC_DOUBLE_COMPLEX:
        return make_crs<cd>(VELM_PREC_DOUBLE_COMPLEX, 2, 2, {{0, 0, {a, 0}}, {1, 1, {b, 0}}});
    case VELM_PREC_INT:
        return make_crs<int32_t>(VELM_PREC_INT, 2, 2, {{0, 0, (int32_t)a}, {1, 1, (int32_t)b}});
    default:
        return make_crs<int64_t>(VELM_PREC_LONG, 2, 2, {{0, 0, (int64_t)a}, {1, 1, (int64_t)b}});
    }
}

// The stored values as doubles (real parts; imaginary parts must be zero).
std::vector<double> real_values(const Crs &m)
{
    // EXPECT is used for the imaginary parts because ASSERT does not compile in a function that
    // returns a value.
    std::vector<double> out;
    switch (m.precision) {
    case VELM_PREC_FLOAT:
        for (float v : m.as<float>()) out.push_back(v);
        break;
    case VELM_PREC_DOUBLE: out = m.as<double>(); break;
    case VELM_PREC_COMPLEX:
        for (auto v : m.as<std::complex<float>>()) {
            EXPECT_EQ(v.imag(), 0.0f);
            out.push_back(v.real());
        }
        break;
    case VELM_PREC_DOUBLE_COMPLEX:
        for (auto v : m.as<cd>()) {
            EXPECT_EQ(v.imag(), 0.0);
            out.push_back(v.real());
        }
        break;
    case VELM_PREC_INT:
        for (int32_t v : m.as<int32_t>()) out.push_back(v);
        break;
    default:
        // Exact up to 2^53, far above the values used here.
        for (int64_t v : m.as<int64_t>()) out.push_back((double)v);
        break;
    }
    return out;
}

TEST_P(CrsWidening, KeepsEveryValue)
{
    const Widening &w = GetParam();
    // 16777216 is 2^24, up to which float holds every integer. Adding 2 gives 16777218, which
    // float still represents, whereas adding 1 would not be exact. So the expected sums hold in
    // every target precision.
    put("A", two_entries(w.from, -7, 16777216));
    put("B", two_entries(w.to, 1, 2));
    exec("S = A + B");
    const Crs S = matrix("S");
    EXPECT_EQ(S.precision, w.to);
    EXPECT_EQ(real_values(S), (std::vector<double>{-6, 16777218}));
}

// The last argument turns the name field into the test's suffix, as in
// Join/CrsWidening.KeepsEveryValue/int_long. The names must therefore be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Join, CrsWidening,
    testing::Values(Widening{1, 2, "float_double"}, Widening{1, 4, "float_complex"},
                    Widening{1, 8, "float_double_complex"}, Widening{2, 8, "double_double_complex"},
                    Widening{4, 8, "complex_double_complex"}, Widening{16, 1, "int_float"},
                    Widening{16, 2, "int_double"}, Widening{16, 4, "int_complex"},
                    Widening{16, 8, "int_double_complex"}, Widening{16, 32, "int_long"},
                    Widening{32, 2, "long_double"}, Widening{32, 8, "long_double_complex"}),
    [](const testing::TestParamInfo<Widening> &info) { return std::string(info.param.name); });
