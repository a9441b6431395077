// Every matrix operation of the kit, in every storage format, against the
// dense product of the same matrix.  Entries and vectors are small integers
// and halves, so every result is exact whatever the order of addition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "ovi_kit.h"
#include "stored_formats.h"

namespace {

// Stores small dense matrices in eight formats, runs the kit's operations on them and compares the
// results with plain loops over the dense entries. FormatProducts pairs a matrix case with a
// format, and SetUp builds the stored copy. The product test only reads that copy, while the
// scaling test stores a new one for each call because scaling works in place. Operations are
// called both through the general function and through the one for the format, found by its
// position in kFormats. Separate tests cover repeated entries, column-major data, codes that name
// no format, and order zero.
struct MatrixCase {
    const char *name;
    DenseMatrix A;
    // Two lists of boundaries, each from 0 to the order: {0, 2, 3, 6} cuts 6 into spans of 2, 1
    // and 3. The lists differ in the cases above order 1, so blocks need not be square.
    BlockPartition blocks; // uneven VBR blocks
};

// Row 2 and column 3 empty, non-symmetric, negative entries.
MatrixCase empty_row_and_column()
{
    // Positions count from 0, and the entries are listed row by row, with (i, j) at i * n + j.
    return {"empty_row_and_column",
            {6, {4,  0, -1, 0, 0, 2,  //
                 0,  3, 0,  0, 1, 0,  //
                 0,  0, 0,  0, 0, 0,  //
                 -2, 0, 5,  0, 0, 0,  //
                 0,  0, 0,  0, 6, -3, //
                 1,  7, 0,  0, 0, 2}},
            {{0, 2, 3, 6}, {0, 1, 4, 6}}};
}

// First and last rows empty, a zero on the diagonal, a long row.
MatrixCase empty_first_and_last_rows()
{
    // Row 1 holds seven entries and no other row more than three. Such uneven lengths mean much
    // padding in ELL and a real reordering of rows in JDS.
    return {"empty_first_and_last_rows",
            {7, {0, 0,  0, 0, 0,  0, 0, //
                 1, 2,  3, 4, 5,  6, 7, //
                 0, -1, 0, 0, 0,  0, 2, //
                 0, 0,  0, 8, 0,  0, 0, //
                 3, 0,  0, 0, 0,  1, 0, //
                 0, 0,  4, 0, -5, 2, 0, //
                 0, 0,  0, 0, 0,  0, 0}},
            {{0, 1, 4, 7}, {0, 3, 4, 7}}};
}

MatrixCase full_small()
{
    // No entry is zero, so all five diagonals of the 3 x 3 matrix are occupied.
    return {"full_small", {3, {2, -1, 3, 1, 5, -2, -4, 6, 1}}, {{0, 2, 3}, {0, 1, 3}}};
}

MatrixCase single_entry()
{
    return {"single_entry", {1, {-3}}, {{0, 1}, {0, 1}}};
}

// The position in this table is the second test parameter and also indexes OpCase::member and
// kScaleMembers. A new format must take the same position in all of them, and the range in the
// instantiation must grow with it.
const int kFormats[] = {OVI_DNS, OVI_CRS, OVI_CCS, OVI_MSR, OVI_DIA, OVI_ELL, OVI_JDS, OVI_VBR};

std::vector<double> test_vector(int n, double start, double step)
{
    std::vector<double> v(n);
    // (i * 5) % 7 runs through 0, 5, 3, 1, 6, 4, 2, so up to order 7 all elements differ and a
    // mixed-up index shows. Start -2 and step 1 give -2, 3, 1, -1, 4, 2, 0.
    for (int i = 0; i < n; ++i) v[i] = start + step * ((i * 5) % 7);
    return v;
}

enum class Op { product, transposed, absolute };

using Product = void (*)(double, const ovi_matrix *, const double *, double, double *);

// One operation with its two ways in, which must give the same y: the function that goes by the
// record's format, and the eight that handle one format each.
struct OpCase {
    Op op;
    Product dispatch;
    Product member[8]; // indexed like kFormats
};

const OpCase kOps[] = {
    {Op::product,
     ovi_matvec,
     {ovi_matvec_dns, ovi_matvec_crs, ovi_matvec_ccs, ovi_matvec_msr, ovi_matvec_dia,
      ovi_matvec_ell, ovi_matvec_jds, ovi_matvec_vbr}},
    {Op::transposed,
     ovi_matvect,
     {ovi_matvect_dns, ovi_matvect_crs, ovi_matvect_ccs, ovi_matvect_msr, ovi_matvect_dia,
      ovi_matvect_ell, ovi_matvect_jds, ovi_matvect_vbr}},
    {Op::absolute,
     ovi_matveca,
     {ovi_matveca_dns, ovi_matveca_crs, ovi_matveca_ccs, ovi_matveca_msr, ovi_matveca_dia,
      ovi_matveca_ell, ovi_matveca_jds, ovi_matveca_vbr}},
};

using Scale = void (*)(const ovi_matrix *, const double *);
const Scale kScaleMembers[8] = {ovi_matdia_dns, ovi_matdia_crs, ovi_matdia_ccs, ovi_matdia_msr,
                                ovi_matdia_dia, ovi_matdia_ell, ovi_matdia_jds, ovi_matdia_vbr};

std::vector<double> dense_reference(Op op, const DenseMatrix &A, double alpha,
                                    const std::vector<double> &x, double beta,
                                    const std::vector<double> &y0)
{
    std::vector<double> y(A.n);
    for (int i = 0; i < A.n; ++i) {
        double sum = 0.0;
        for (int j = 0; j < A.n; ++j) {
            switch (op) {
            case Op::product: sum += A.at(i, j) * x[j]; break;
            case Op::transposed: sum += A.at(j, i) * x[j]; break;
            // Only the matrix entries lose their sign; a negative x[j] still subtracts.
            case Op::absolute: sum += std::fabs(A.at(i, j)) * x[j]; break;
            }
        }
        // With beta 0 the old y is left out and not multiplied, since 0 * NaN is NaN and would
        // spoil the reference.
        y[i] = alpha * sum + (beta == 0.0 ? 0.0 : beta * y0[i]);
    }
    return y;
}

struct Coefficients {
    double alpha, beta;
};
// beta = 0 runs over a y full of NaNs: its old contents must not be read.
const Coefficients kCoefficients[] = {{1.0, 0.0}, {2.0, 1.0}, {-1.5, 0.5}, {0.0, -2.0}};

// Functions, not matrices, so each call returns a fresh copy. The position is the first test
// parameter; a case added here also needs a wider range in the instantiation.
MatrixCase (*const kMatrixCases[])() = {empty_row_and_column, empty_first_and_last_rows, full_small,
                                        single_entry};

// Parameters: (matrix case, format), both as positions in the tables above.
class FormatProducts : public testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override
    {
        matrix = kMatrixCases[std::get<0>(GetParam())]();
        format_slot = std::get<1>(GetParam());
        store(matrix.A, kFormats[format_slot], matrix.blocks, stored);
    }
    MatrixCase matrix;
    int format_slot = 0;
    StoredMatrix stored;
};

TEST_P(FormatProducts, MatchDenseProducts)
{
    const int n = matrix.A.n;
    const std::vector<double> x = test_vector(n, -2.0, 1.0);
    for (const OpCase &op : kOps) {
        for (Coefficients c : kCoefficients) {
            const std::vector<double> y0 =
                c.beta == 0.0 ? std::vector<double>(n, std::numeric_limits<double>::quiet_NaN())
                              : test_vector(n, 3.0, -1.0);
            const std::vector<double> expected =
                dense_reference(op.op, matrix.A, c.alpha, x, c.beta, y0);
            for (Product f : {op.dispatch, op.member[format_slot]}) {
                // Each function starts from y0 again; otherwise the second would build on the
                // result of the first.
                std::vector<double> y = y0;
                f(c.alpha, &stored.record, x.data(), c.beta, y.data());
                // With beta 0 an element that was never written is still NaN and fails, as NaN
                // equals nothing. This catches a routine that skips empty rows.
                for (int i = 0; i < n; ++i)
                    EXPECT_EQ(y[i], expected[i])
                        << "op " << static_cast<int>(op.op) << " alpha " << c.alpha << " beta "
                        << c.beta << " row " << i
                        << (f == op.dispatch ? " (dispatch)" : " (member)");
            }
        }
    }
}

TEST_P(FormatProducts, ColumnScalingMatchesDenseScaling)
{
    const int n = matrix.A.n;
    const std::vector<double> d = test_vector(n, -1.5, 1.0);
    const std::vector<double> x = test_vector(n, 1.0, -1.0);
    DenseMatrix scaled = matrix.A;
    // Entry (i, j) is multiplied by d[j], which is A times the diagonal matrix of d; scaling by
    // rows would take d[i].
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) scaled.entries[i * n + j] *= d[j];
    const std::vector<double> expected =
        dense_reference(Op::product, scaled, 1.0, x, 0.0, std::vector<double>(n));

    for (Scale f : {static_cast<Scale>(ovi_matdia), kScaleMembers[format_slot]}) {
        // A copy shared by both functions would be scaled twice, by d[j] squared.
        StoredMatrix fresh;
        store(matrix.A, kFormats[format_slot], matrix.blocks, fresh);
        f(&fresh.record, d.data());
        std::vector<double> y(n);
        // The scaling is judged through a product, so the test need not know where a format keeps
        // its values.
        ovi_matvec(1.0, &fresh.record, x.data(), 0.0, y.data());
        for (int i = 0; i < n; ++i) EXPECT_EQ(y[i], expected[i]) << "row " << i;
    }
}

std::string case_name(const testing::TestParamInfo<FormatProducts::ParamType> &info)
{
    return std::string(kMatrixCases[std::get<0>(info.param)]().name) + "_" +
           format_name(kFormats[std::get<1>(info.param)]);
}

// Range leaves out its end, so this gives 4 x 8 = 32 pairs for each test of the suite.
INSTANTIATE_TEST_SUITE_P(AllFormats, FormatProducts,
                         testing::Combine(testing::Range(0, 4), testing::Range(0, 8)), case_name);

// Stored entries that fall on the same (i, j) all count.
TEST(Products, RepeatedEntriesAllCount)
{
    // Row 0 holds 1 and 2, both in column 1, so a(0,1) counts as 3; row 1 holds 4 in column 0. The
    // product gives 3 * 10 = 30 and 4 * 1 = 4, the transposed one 4 * 10 = 40 and 3 * 1 = 3.
    double values[] = {1.0, 2.0, 4.0};
    int ptr[] = {0, 2, 3};
    int index[] = {1, 1, 0};
    ovi_matrix A{};
    A.format = OVI_CRS;
    A.n = 2;
    A.values = values;
    A.ptr = ptr;
    A.index = index;
    const double x[] = {1.0, 10.0};
    double y[2];
    ovi_matvec(1.0, &A, x, 0.0, y);
    EXPECT_EQ(y[0], 30.0);
    EXPECT_EQ(y[1], 4.0);
    ovi_matvect(1.0, &A, x, 0.0, y);
    EXPECT_EQ(y[0], 40.0);
    EXPECT_EQ(y[1], 3.0);
}

// A column-major array read as DNS is the transpose.
TEST(Products, DnsOverColumnMajorArrayIsTheTranspose)
{
    double column_major[] = {1.0, 2.0, 3.0, 4.0}; // a(0,1) = 3, a(1,0) = 2
    ovi_matrix A{};
    A.format = OVI_DNS;
    A.n = 2;
    A.values = column_major;
    const double x[] = {1.0, 1.0};
    double y[2];
    ovi_matvec(1.0, &A, x, 0.0, y);
    EXPECT_EQ(y[0], 3.0); // 1 + 2: column 0 of the array
    EXPECT_EQ(y[1], 7.0);
}

TEST(Products, NonFormatCodesLeaveEverythingUntouched)
{
    const MatrixCase m = full_small();
    for (int code : {1, 8, 9, 11, 42, -1}) {
        StoredMatrix stored;
        store(m.A, OVI_CRS, m.blocks, stored);
        // The arrays still hold a valid CRS matrix, so the code alone has to stop the functions.
        stored.record.format = code;
        const std::vector<double> before = stored.values;
        const double x[] = {1.0, 2.0, 3.0};
        // Zeros, so that any scaling done would wipe the values and show; beta 0 below does the
        // same for y.
        const double d[] = {0.0, 0.0, 0.0};
        for (Product f : {ovi_matvec, ovi_matvect, ovi_matveca}) {
            double y[] = {7.0, 8.0, 9.0};
            f(2.0, &stored.record, x, 0.0, y);
            EXPECT_EQ(y[0], 7.0) << "code " << code;
            EXPECT_EQ(y[1], 8.0);
            EXPECT_EQ(y[2], 9.0);
        }
        ovi_matdia(&stored.record, d);
        EXPECT_EQ(stored.values, before) << "code " << code;
    }
}

TEST(Products, OrderZeroDoesNothing)
{
    ovi_matrix A{};
    A.n = 0;
    int zero_ptr[] = {0};
    // An array of n + 1 offsets still has one entry, 0, when n is 0. The values and x stay null,
    // since no element may be read.
    A.ptr = A.colptr = A.index = A.jd_ptr = A.bptr = zero_ptr;
    // One y serves all calls: a touched element would become 0 with beta 0, or 10 with beta 2.
    double y = 5.0;
    for (int format : kFormats) {
        A.format = format;
        ovi_matvec(1.0, &A, nullptr, 0.0, &y);
        ovi_matvect(1.0, &A, nullptr, 0.0, &y);
        ovi_matveca(1.0, &A, nullptr, 2.0, &y);
        ovi_matdia(&A, nullptr);
    }
    EXPECT_EQ(y, 5.0);
}

} // namespace
