// The Fortran demos end to end: ftndemo_split's records exactly, and
// ftndemo_solve's 1-based system, its time record and its residual.
#include <cmath>
#include <cstdio>
#include <regex>

#include "program_fixture.h"

namespace {

using namespace progtest;

class FortranDemos : public ProgramsOnServer {};

std::string matrix_block(const char *name, const double (&a)[4][4])
{
    std::string text = std::string("MATRIX \"") + name + "\"\n";
    char line[64];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            std::snprintf(line, sizeof line, "  v.d[%d,%d] = %9.6f\n", i + 1, j + 1, a[i][j]);
            text += line;
        }
    return text;
}

// rowsparse's split answers first and refuses a dense A, so L, D and U are
// never assigned and each block prints A as it was sent.
TEST_F(FortranDemos, SplitPrintsTheVectorAndThreeMatrixBlocks)
{
    const ProgramResult r = run(FTNDEMO_SPLIT, {});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    double a[4][4];
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) a[i][k] = 4 * i + k + 1;
    std::string expected = "COLUMN VECTOR \"b\"\n"
                           "  v.d[1] =  1.000000\n  v.d[2] =  3.000000\n"
                           "  v.d[3] =  5.000000\n  v.d[4] =  7.000000\n";
    for (const char *name : {"L", "D", "U"}) expected += matrix_block(name, a);
    EXPECT_EQ(r.out, expected);
    EXPECT_NE(server_.err().find("split: not in the CRS format"), std::string::npos)
        << server_.err();
    EXPECT_EQ(get_doubles("b"), (std::vector<double>{1, 3, 5, 7}));
    const std::vector<double> A = get_doubles("A");
    ASSERT_EQ(A.size(), 16u);
    EXPECT_EQ(A[1], 5.0); // column-major: A(2,1)
    EXPECT_EQ(A[4], 2.0); // A(1,2)
}

TEST_F(FortranDemos, SolveSendsOneBasedRowsAndChecksTheResidual)
{
    const ProgramResult r = run(FTNDEMO_SOLVE, {});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("[ 0-9]\\.[0-9]{5}s"))) << lines[0];
    std::smatch m;
    ASSERT_TRUE(
        std::regex_match(lines[1], m, std::regex("\\|\\|b-Ax\\|\\| = (0\\.[0-9]{7}E[-+][0-9]{2})")))
        << lines[1];
    EXPECT_LT(std::stod(m[1]), 1e-8);

    // The server shifted the 1-based arrays to its own origin.
    const crs_matrix A = get_crs("A");
    ASSERT_EQ(A.rows, 500);
    EXPECT_EQ(A.nnz, 1498);
    EXPECT_EQ(A.row_ptr[0], 0);
    EXPECT_EQ(A.at(0, 0), 2.0);
    EXPECT_EQ(A.at(0, 1), -1.0);
    EXPECT_EQ(A.at(499, 498), -1.0);
    const std::vector<double> x = get_doubles("x");
    ASSERT_EQ(x.size(), 500u);
    for (double v : x) EXPECT_NEAR(v, -1.0, 1e-8);
}

} // namespace
