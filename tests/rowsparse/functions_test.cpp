// The compressed-row language functions, the procedure split, sparse and
// subscripts through the real server.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>

#include <unistd.h>

#include "crs_session.h"
#include "crs_wire.h"

using namespace crstest;
using velmtest::Connection;

namespace {

using cd = std::complex<double>;

// Checks the compressed-row functions, the split procedure, sparse and subscripts by sending
// statements to a real server and reading back the stored results. Each test puts its operands,
// runs one or more statements with exec, then fetches results through matrix or value and compares
// the arrays exactly. Statement indices count from 1 while fetched arrays count from 0, so A[2, 2]
// reads the entry put at (1, 1). Many expected arrays also pin down the order of entries and the
// treatment of stored zeros and repeated positions, which a comparison of dense values would miss.
Crs sample_double()
{
    return make_crs<double>(VELM_PREC_DOUBLE, 3, 4, {{0, 0, 1}, {0, 3, -2}, {2, 1, 3}, {2, 3, 4}});
}

} // namespace

TEST_F(CrsSession, ZerosFollowTheShapeRule)
{
    // The result's kind depends on the dimensions: 1 x 1 gives a scalar, a single column or row
    // gives a vector with its zeros written out, and anything larger gives a compressed-row
    // matrix. A single argument n means n x n, so zeros(1) is a scalar and zeros(4) a matrix.
    exec("a = zeros(1); b = zeros(3, 1); c = zeros(1, 3); d = zeros(2, 3); e = zeros(4)");
    Connection::Value a = value("a");
    EXPECT_EQ(a.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(a.precision, VELM_PREC_DOUBLE);
    EXPECT_EQ(velmtest::as_doubles(a.bytes), (std::vector<double>{0}));
    Connection::Value b = value("b"), c = value("c");
    EXPECT_EQ(b.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(velmtest::as_doubles(b.bytes), (std::vector<double>(3, 0.0)));
    EXPECT_EQ(c.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(velmtest::as_doubles(c.bytes), (std::vector<double>(3, 0.0)));
    const Crs d = matrix("d"), e = matrix("e");
    EXPECT_EQ(d.rows, 2);
    EXPECT_EQ(d.cols, 3);
    EXPECT_EQ(d.nnz(), 0);
    // Even without entries there are rows + 1 pointers, here three zeros for two rows.
    EXPECT_EQ(d.row_ptr, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(e.rows, 4);
    EXPECT_EQ(e.cols, 4);
}

// One failing call: text is only the right-hand side, to which the test adds "R = ". message is
// looked up as a substring of the server's stderr, so an entry without a final newline matches
// whatever follows it.
struct FunctionError {
    const char *text, *message;
};

// Joining the session fixture with the parameter interface gives each table row its own server and
// connection, so no row sees another's variables.
class CrsFunctionErrors : public CrsSession, public testing::WithParamInterface<FunctionError> {};

TEST_P(CrsFunctionErrors, FailTheStatementWithTheirMessage)
{
    // All operands are put for every row, though a row uses only some of them. i0 holds 0, which
    // is below the first valid index, and zc is 2+0i, which must be refused for being complex
    // although its imaginary part is zero.
    put("A", sample_double());
    put_value("v3", vector_of<double>(VELM_PREC_DOUBLE, {1, 2, 3}, false));
    put_value("v2", vector_of<double>(VELM_PREC_DOUBLE, {1, 2}, false));
    put_value("i2", vector_of<int32_t>(VELM_PREC_INT, {1, 2}, false));
    put_value("i0", vector_of<int32_t>(VELM_PREC_INT, {0, 1}, false));
    put_value("zc", scalar_of<cd>(VELM_PREC_DOUBLE_COMPLEX, cd{2, 0}));
    put_value("vc", vector_of<cd>(VELM_PREC_DOUBLE_COMPLEX, {{1, 0}, {2, 0}}, false));
    put_value("dense", dense_matrix(2, 2, {1, 2, 3, 4}));
    // The exec reply is 200 OK even for a statement that fails. The failure shows only in R
    // staying unassigned and in the message on stderr.
    expect_failure(std::string("R = ") + GetParam().text, "R", GetParam().message);
}

// Some rows sit on numeric limits. diag(v3, 2147483647) would need order 3 + 2147483647, beyond
// int32. A size of 0.5 truncates to 0 and so is not positive, while 1.0e+300 is too large to
// convert. The index rows use 2 against a size of 1, and 0 against a lower bound of 1.
INSTANTIATE_TEST_SUITE_P(
    Table, CrsFunctionErrors,
    testing::Values(
        FunctionError{"zeros(2.0)", "zeros: argument must be integer\n"},
        FunctionError{"zeros(0)", "zeros: invalid dimension\n"},
        FunctionError{"zeros(-3)", "zeros: invalid dimension\n"},
        FunctionError{"zeros(2.0, 3)", "zeros: 1st argument must be integer\n"},
        FunctionError{"zeros(0, 3)", "zeros: 1st dimension is invalid\n"},
        FunctionError{"zeros(2, 3.0)", "zeros: 2nd argument must be integer\n"},
        FunctionError{"zeros(2, 0)", "zeros: 2nd dimension is invalid\n"},
        FunctionError{"zeros(2, -1)", "zeros: 2nd dimension is invalid\n"},
        FunctionError{"eye(3.0)", "rowsparse_op: eye: operand must be integer\n"},
        FunctionError{"eye(-1)", "rowsparse_op: eye: invalid order\n"},
        FunctionError{"diag(v3, 1.0)", "diag: 2nd argument must be integer\n"},
        FunctionError{"diag(v3, 2147483647)", "diag: matrix order too large\n"},
        FunctionError{"fliplr(dense)", "rowsparse_op: fliplr: not in the CRS format\n"},
        FunctionError{"flipud(dense)", "rowsparse_op: flipud: not in the CRS format\n"},
        FunctionError{"nnz(dense)", "rowsparse_op: nnz: not in the CRS format\n"},
        FunctionError{"diagvec(dense)", "rowsparse_op: diagvec: not in the CRS format\n"},
        FunctionError{"sparse(vc, i2, v2, 2, 2)",
                      "sparse: 1st argument cannot be complex vector\n"},
        FunctionError{"sparse(i2, vc, v2, 2, 2)",
                      "sparse: 2nd argument cannot be complex vector\n"},
        FunctionError{"sparse(i2, v3, v2, 2, 2)",
                      "sparse: vector size mismatch (1st and 2nd arguments)\n"},
        FunctionError{"sparse(i2, i2, v3, 2, 2)", "sparse: vector size mismatch (3rd argument)\n"},
        FunctionError{"sparse(i2, i2, v2, zc, 2)",
                      "sparse: 4th argument must be integer or real\n"},
        FunctionError{"sparse(i2, i2, v2, 0.5, 2)", "sparse: 4th argument must be positive\n"},
        FunctionError{"sparse(i2, i2, v2, 2, zc)",
                      "sparse: 5th argument must be integer or real\n"},
        FunctionError{"sparse(i2, i2, v2, 2, -4)", "sparse: 5th argument must be positive\n"},
        FunctionError{"sparse(i2, i2, v2, 1, 2)", "sparse: index out of range"},
        FunctionError{"sparse(i2, i2, v2, 2, 1)", "sparse: index out of range"},
        FunctionError{"sparse(i0, i2, v2, 2, 2)", "sparse: index out of range"},
        FunctionError{"sparse(i2, i2, v2, 1.0e+300, 2)", "sparse: 4th argument is too large\n"}),
    [](const testing::TestParamInfo<FunctionError> &info) {
        std::string name;
        // Google Test accepts only letters, digits and underscores in these names, so other
        // characters become underscores. The cast matters because isalnum is undefined for
        // negative char values.
        for (const char *p = info.param.text; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        // The index keeps names unique when two texts differ only in punctuation.
        return name + "_" + std::to_string(info.index);
    });

// Each of the record's arrays fits in memory, all three do not: refused
// before anything is filled (where the machine is smaller than the record).
TEST_F(CrsSession, EyeLargerThanMemoryIsRefused)
{
    // Multiplying as doubles avoids integer overflow on machines with much memory. The limit of 32
    // GiB is just above the record's size, so a machine at or over it could really build the
    // matrix and the test is skipped.
    const double bytes = (double)sysconf(_SC_PHYS_PAGES) * (double)sysconf(_SC_PAGESIZE);
    if (bytes >= 32.0 * (1 << 30)) GTEST_SKIP() << "memory holds eye(2147483647)";
    // The figure is the sum of the three arrays for n = 2147483647: n values of 8 bytes, n column
    // indices of 4 bytes and n + 1 row pointers of 4 bytes, which makes 34359738356.
    expect_failure("R = eye(2147483647)", "R",
                   "Error: out of memory (compressed-row matrix: 34359738356 bytes)\n");
    // The same connection must go on working after the refusal, and R can now be assigned.
    EXPECT_EQ(conn->exec("R = eye(2)"), "200 OK\n");
    EXPECT_EQ(matrix("R").nnz(), 2);
}

TEST_F(CrsSession, EyeAndDiag)
{
    put_value("v", vector_of<double>(VELM_PREC_DOUBLE, {1, 0, 3}, true));
    put_value("five", scalar_of<int32_t>(VELM_PREC_INT, 5));
    // diag places a vector of length n on diagonal k of a square matrix of order n + |k|; positive
    // k lies above the main diagonal. A scalar counts as a vector of length 1, so diag(five, 2)
    // has order 3 with its entry at (0, 2), and diag(five, -2) has it at (2, 0).
    exec("I = eye(3); I1 = eye(1); I0 = eye(0); U = diag(v, 1); L = diag(v, -1); M = diag(v);"
         " F = diag(five, 2); G = diag(five, -2); n = nnz(U)");
    const Crs I = matrix("I");
    EXPECT_EQ(I.row_ptr, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(I.col_idx, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(I.as<double>(), (std::vector<double>{1, 1, 1}));
    EXPECT_EQ(matrix("I1").nnz(), 1);
    const Crs I0 = matrix("I0");
    EXPECT_EQ(I0.rows, 0);
    EXPECT_EQ(I0.nnz(), 0);
    const Crs U = matrix("U"), L = matrix("L"), M = matrix("M");
    EXPECT_EQ(U.rows, 4);
    // With k = 1 the last row has no place on the diagonal and stays empty; with k = -1, for L
    // below, it is the first row.
    EXPECT_EQ(U.row_ptr, (std::vector<int32_t>{0, 1, 2, 3, 3}));
    EXPECT_EQ(U.col_idx, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(U.as<double>(), (std::vector<double>{1, 0, 3})); // a zero is stored
    EXPECT_EQ(L.row_ptr, (std::vector<int32_t>{0, 0, 1, 2, 3}));
    EXPECT_EQ(L.col_idx, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(M.rows, 3);
    const Crs F = matrix("F"), G = matrix("G");
    EXPECT_EQ(F.precision, VELM_PREC_INT);
    EXPECT_EQ(F.rows, 3);
    EXPECT_EQ(F.row_ptr, (std::vector<int32_t>{0, 1, 1, 1}));
    EXPECT_EQ(F.col_idx, (std::vector<int32_t>{2}));
    EXPECT_EQ(G.row_ptr, (std::vector<int32_t>{0, 0, 0, 1}));
    EXPECT_EQ(G.col_idx, (std::vector<int32_t>{0}));
    // nnz counts stored entries, not nonzero values, so the 0 from v is included.
    EXPECT_EQ(values_as<int32_t>(value("n").bytes), (std::vector<int32_t>{3}));
}

TEST_F(CrsSession, FlipsDiagvecAndNnz)
{
    // Row 0 holds columns 0 and 2; row 1 column 1 twice; the last row empty.
    put("A",
        make_crs<double>(VELM_PREC_DOUBLE, 3, 4, {{0, 0, 1}, {0, 2, 2}, {1, 1, 5}, {1, 1, 6}}));
    exec("L = fliplr(A); U = flipud(A); d = diagvec(A); n = nnz(A)");
    const Crs L = matrix("L");
    // Column c moves to 3 - c, so columns 0 and 2 become 3 and 1. Each row is written backwards to
    // stay sorted, which also turns the repeated pair 5, 6 into 6, 5.
    EXPECT_EQ(L.col_idx, (std::vector<int32_t>{1, 3, 2, 2}));
    EXPECT_EQ(L.as<double>(), (std::vector<double>{2, 1, 6, 5}));
    const Crs U = matrix("U");
    // flipud reverses only the order of the rows; entries within a row keep theirs, so 5 still
    // comes before 6.
    EXPECT_EQ(U.row_ptr, (std::vector<int32_t>{0, 0, 2, 4}));
    EXPECT_EQ(U.col_idx, (std::vector<int32_t>{1, 1, 0, 2}));
    EXPECT_EQ(U.as<double>(), (std::vector<double>{5, 6, 1, 2}));
    Connection::Value d = value("d");
    EXPECT_EQ(d.kind, VELM_KIND_COLUMN_VECTOR);
    // The diagonal has min(3, 4) = 3 elements. At the repeated position (1, 1) the first entry, 5,
    // is taken rather than the sum 11, and the missing (2, 2) reads as 0.
    EXPECT_EQ(velmtest::as_doubles(d.bytes), (std::vector<double>{1, 5, 0}));
    Connection::Value n = value("n");
    EXPECT_EQ(n.precision, VELM_PREC_INT);
    EXPECT_EQ(values_as<int32_t>(n.bytes), (std::vector<int32_t>{4}));
}

TEST_F(CrsSession, SplitIntoLowerDiagonalUpper)
{
    put("A", make_crs<double>(VELM_PREC_DOUBLE, 4, 4,
                              {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {1, 1, 4}, {1, 3, 5}, {3, 2, 6}}));
    // split is called as a procedure that assigns its last three arguments. Every entry goes to
    // exactly one part by comparing column with row: 2 and 6 go below, 1, 3 and 4 on the diagonal,
    // 5 above. The repeated (1, 1) stays as two entries in D.
    exec("split(A, L, D, U)");
    const Crs L = matrix("L"), D = matrix("D"), U = matrix("U");
    EXPECT_EQ(L.row_ptr, (std::vector<int32_t>{0, 0, 1, 1, 2}));
    EXPECT_EQ(L.as<double>(), (std::vector<double>{2, 6}));
    EXPECT_EQ(D.row_ptr, (std::vector<int32_t>{0, 1, 3, 3, 3}));
    EXPECT_EQ(D.as<double>(), (std::vector<double>{1, 3, 4}));
    EXPECT_EQ(U.col_idx, (std::vector<int32_t>{3}));

    put("R", make_crs<double>(VELM_PREC_DOUBLE, 2, 3, {{0, 0, 1}}));
    // Only the first output name is checked for being unassigned after the failure.
    expect_failure("split(R, L2, D2, U2)", "L2", "rowsparse_op: split: not a square matrix\n");
    put_value("dense", dense_matrix(2, 2, {1, 2, 3, 4}));
    expect_failure("split(dense, L3, D3, U3)", "L3",
                   "rowsparse_op: split: not in the CRS format\n");
}

TEST_F(CrsSession, SparseFromTriplets)
{
    put_value("ri", vector_of<int32_t>(VELM_PREC_INT, {1, 2, 2}, false));
    put_value("cj", vector_of<int32_t>(VELM_PREC_INT, {1, 1, 3}, false));
    put_value("v", vector_of<int32_t>(VELM_PREC_INT, {5, 6, 7}, false));
    put_value("w", vector_of<int32_t>(VELM_PREC_INT, {5, 0, 7}, false));
    put_value("x", vector_of<double>(VELM_PREC_DOUBLE, {1.5, 2.5, 3.5}, true));
    put_value("di", vector_of<double>(VELM_PREC_DOUBLE, {2.9, 1.2, 1.99}, false));
    put_value("li", vector_of<int64_t>(VELM_PREC_LONG, {2, 1, 1}, false));
    put_value("c0", scalar_of<cd>(VELM_PREC_DOUBLE_COMPLEX, cd{0, 0}));
    put_value("c1", scalar_of<cd>(VELM_PREC_DOUBLE_COMPLEX, cd{0, 1}));
    put_value("cv", vector_of<cd>(VELM_PREC_DOUBLE_COMPLEX, {{2, 0}, {0, 0}, {0, -1}}, true));
    // Each triplet gives row, column and value, counted from 1, followed by the matrix size. A
    // scalar in third place serves every position, as in D and E. For C, the indices {2.9, 1.2,
    // 1.99} truncate to {2, 1, 1} and the size 2.7 to 2.
    exec("A = sparse(ri, cj, v, 2, 3); B = sparse(ri, cj, w, 2, 3); C = sparse(di, li, x, 2.7, 3);"
         " D = sparse(ri, cj, c0, 2, 3); E = sparse(ri, cj, c1, 2, 3); F = sparse(ri, ri, x, 2, 2);"
         " nd = nnz(D); K = sparse(ri, cj, cv, 2, 3); R = sparse({1:3}, {3:5}, x, 3, 5)");
    const Crs A = matrix("A");
    EXPECT_EQ(A.precision, VELM_PREC_INT);
    EXPECT_EQ(A.row_ptr, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(A.col_idx, (std::vector<int32_t>{0, 0, 2}));
    EXPECT_EQ(A.as<int32_t>(), (std::vector<int32_t>{5, 6, 7}));
    // The zero in w is dropped, leaving two of three triplets. diag differs here, as it stores
    // zeros.
    EXPECT_EQ(matrix("B").nnz(), 2);
    // Double indices truncate; rows sorted by column; precision from v.
    const Crs C = matrix("C");
    EXPECT_EQ(C.precision, VELM_PREC_DOUBLE);
    EXPECT_EQ(C.rows, 2);
    // Row 0 receives the second and third triplets, both at column 0, and row 1 the first triplet
    // at column 1, so the input need not be sorted by row.
    EXPECT_EQ(C.row_ptr, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(C.col_idx, (std::vector<int32_t>{0, 0, 1}));
    const Crs D = matrix("D");
    // The scalar 0+0i drops every position, yet the result is still a valid matrix with all its
    // row pointers. For E the value 0+1i keeps all three, so a zero real part alone doesn't drop
    // an entry.
    EXPECT_EQ(D.nnz(), 0);
    EXPECT_EQ(D.row_ptr, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(values_as<int32_t>(value("nd").bytes), (std::vector<int32_t>{0}));
    EXPECT_EQ(matrix("E").nnz(), 3);
    // Only 0+0i is skipped; 2+0i is stored.
    const Crs K = matrix("K");
    EXPECT_EQ(K.row_ptr, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(K.col_idx, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(K.as<cd>(), (std::vector<cd>{{2, 0}, {0, -1}}));
    // Ranges serve as index vectors.
    const Crs R = matrix("R");
    EXPECT_EQ(R.row_ptr, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(R.col_idx, (std::vector<int32_t>{2, 3, 4}));
    // Repeated positions stay separate entries, in triplet order.
    const Crs F = matrix("F");
    EXPECT_EQ(F.row_ptr, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(F.col_idx, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(F.as<double>(), (std::vector<double>{1.5, 2.5, 3.5}));
}

TEST_F(CrsSession, SubscriptsGiveScalarsVectorsAndMatrices)
{
    // Row 1 holds column 1 twice; row 2 is empty.
    put("A", make_crs<double>(
                 VELM_PREC_DOUBLE, 4, 4,
                 {{0, 0, 1}, {0, 2, 2}, {1, 1, 3}, {1, 1, 9}, {1, 3, 4}, {3, 0, 5}, {3, 3, 6}}));
    put("K", make_crs<std::complex<double>>(8, 2, 2, {{0, 0, {1, 1}}}));
    put("N", make_crs<int32_t>(VELM_PREC_INT, 2, 2, {{0, 0, 7}}));
    // One statement line covers each form of subscript: two numbers give a scalar, a full colon
    // gives a row or column vector, and two ranges or point lists give a matrix.
    exec("s = A[2, 2]; z = A[3, 3]; kz = K[2, 2]; ni = N[1, 2]; r = A[2, :]; c = A[:, 1];"
         " B = A[2:4, 2:4]; G = A[{2, 3, 4}, 2:4]; P = A[1:4, {3, 1}];");
    // Position (1, 1) is stored twice, as 3 and 9; a scalar subscript returns the first, and so
    // does the row vector r.
    EXPECT_EQ(velmtest::as_doubles(value("s").bytes), (std::vector<double>{3}));
    Connection::Value z = value("z");
    EXPECT_EQ(z.kind, VELM_KIND_SCALAR);
    EXPECT_EQ(velmtest::as_doubles(z.bytes), (std::vector<double>{0}));
    // A missing entry still takes the matrix's precision, so the complex zero arrives as two
    // doubles and the zero from N as an integer.
    Connection::Value kz = value("kz");
    EXPECT_EQ(kz.precision, VELM_PREC_DOUBLE_COMPLEX);
    EXPECT_EQ(velmtest::as_doubles(kz.bytes), (std::vector<double>{0, 0}));
    Connection::Value ni = value("ni");
    EXPECT_EQ(ni.precision, VELM_PREC_INT);
    Connection::Value r = value("r"), c = value("c");
    EXPECT_EQ(r.kind, VELM_KIND_ROW_VECTOR);
    EXPECT_EQ(velmtest::as_doubles(r.bytes), (std::vector<double>{0, 3, 0, 4}));
    EXPECT_EQ(c.kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(velmtest::as_doubles(c.bytes), (std::vector<double>{1, 0, 0, 5}));
    // Block copy: columns shifted by the first, both repeats copied.
    const Crs B = matrix("B");
    EXPECT_EQ(B.rows, 3);
    EXPECT_EQ(B.cols, 3);
    // The first selected row brings three entries because both copies of (1, 1) are kept, the
    // second is empty, and the third keeps only the 6, as its 5 lies in the unselected first
    // column.
    EXPECT_EQ(B.row_ptr, (std::vector<int32_t>{0, 3, 3, 4}));
    EXPECT_EQ(B.col_idx, (std::vector<int32_t>{0, 0, 2, 2}));
    EXPECT_EQ(B.as<double>(), (std::vector<double>{3, 9, 4, 6}));
    // The general selection over points gives the same matrix.
    const Crs G = matrix("G");
    EXPECT_EQ(G.row_ptr, B.row_ptr);
    EXPECT_EQ(G.col_idx, B.col_idx);
    EXPECT_EQ(G.values, B.values);
    // Columns listed out of order: column 0 holds A's third column.
    const Crs P = matrix("P");
    EXPECT_EQ(P.cols, 2);
    // The list {3, 1} sends A's third column to 0 and its first to 1. Row 0 therefore reads 2, 1,
    // in the new column order, and the last row keeps 5 but loses 6.
    EXPECT_EQ(P.row_ptr, (std::vector<int32_t>{0, 2, 2, 2, 3}));
    EXPECT_EQ(P.col_idx, (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(P.as<double>(), (std::vector<double>{2, 1, 5}));
}

TEST_F(CrsSession, SelectionsThatMatchNothingAndIntegerWrapAround)
{
    put("A", make_crs<int32_t>(VELM_PREC_INT, 3, 3, {{0, 0, INT32_MAX}, {2, 2, -5}}));
    put_value("two", scalar_of<int32_t>(VELM_PREC_INT, 2));
    // N and V select the same empty block, once by ranges and once by point lists, so both ways
    // must return a proper matrix without entries. A's -5 lies in the third column, just outside.
    exec("N = A[2:3, 1:2]; W = A * two; V = A[{2, 3}, {1, 2}]");
    const Crs N = matrix("N");
    EXPECT_EQ(N.rows, 2);
    EXPECT_EQ(N.nnz(), 0);
    EXPECT_EQ(N.row_ptr, (std::vector<int32_t>{0, 0, 0}));
    const Crs V = matrix("V");
    EXPECT_EQ(V.nnz(), 0);
    EXPECT_EQ(V.row_ptr, (std::vector<int32_t>{0, 0, 0}));
    // Integer products wrap to 32 bits: 2147483647 * 2 = 4294967294, which reads as -2.
    EXPECT_EQ(matrix("W").as<int32_t>(), (std::vector<int32_t>{-2, -10}));
    // A range that ends before it starts selects nothing, whatever comes back.
    exec("E = A[3:2, 1:3]; F = A[1:3, 3:1]");
    // Fetching an earlier result again shows that the server still answers and has kept its
    // variables after the reversed ranges.
    EXPECT_EQ(matrix("N").nnz(), 0);
}
