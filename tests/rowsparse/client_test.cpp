// Compressed-row matrices through the client library: a real matrix put by
// a C caller and multiplied in the server, and the Fortran entry points,
// whose index origin 1 applies on the wire only.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "crs_wire.h"
#include "velm/client.h"
#include "velm_test_server.h"

namespace {

// Runs the client library against a real server started afresh for each test, once through the C
// calls with client_object records and once through the Fortran entry points. SetUp brings the
// server up before a test connects, and TearDown closes the client while the server member is
// still alive. Each test puts a matrix, has the server compute with it, then fetches the results
// and compares them with values worked out on the test's side.
class CrsClient : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("VELM_DEBUG", "0", 1);
        server = std::make_unique<velmtest::Server>();
        ASSERT_TRUE(server->started());
        setenv("USERPROFILE", server->dir().c_str(), 1);
    }
    void TearDown() override
    {
        VELM_FINALIZE();
        if (HasFailure()) std::cerr << "server stderr:\n" << server->err();
    }
    std::unique_ptr<velmtest::Server> server;
};

// The object borrows m's arrays without copying them, so m must outlive it and its vectors must
// not be resized meanwhile.
client_object crs_object(crstest::Crs &m)
{
    client_object obj{};
    obj.kind = VELM_KIND_MATRIX;
    obj.precision = m.precision;
    obj.format_name = VELM_FORMAT_CRS;
    obj.rows = m.rows;
    obj.cols = m.cols;
    obj.nnz = m.nnz();
    obj.row_ptr = m.row_ptr.data();
    obj.col_idx = m.col_idx.data();
    obj.data = m.values.data();
    return obj;
}

} // namespace

TEST_F(CrsClient, RealMatrixTimesVectorMatchesDense)
{
    const std::string dir = velmtest::matrix_dir();
    crstest::Crs m = crstest::read_matrix_market(dir + "/494_bus.mtx");
    ASSERT_EQ(VELM_INIT(), 0);
    client_object A = crs_object(m);
    ASSERT_EQ(VELM_PUT("A", &A), 0);
    std::vector<double> x(m.cols);
    for (int32_t k = 0; k < m.cols; ++k) x[k] = 1.0 / (1 + k);
    client_object xv{};
    xv.kind = VELM_KIND_COLUMN_VECTOR;
    xv.precision = VELM_PREC_DOUBLE;
    xv.vector_length = m.cols;
    xv.data = x.data();
    ASSERT_EQ(VELM_PUT("x", &xv), 0);
    ASSERT_EQ(VELM_EXEC("y = A * x; B = A'~"), 0);

    client_object y{};
    ASSERT_EQ(VELM_GET(&y, "y"), 0);
    ASSERT_EQ(y.vector_length, m.rows);
    const std::vector<double> v = m.as<double>();
    for (int32_t i = 0; i < m.rows; ++i) {
        double sum = 0;
        for (int32_t k = m.row_ptr[i]; k < m.row_ptr[i + 1]; ++k) sum += v[k] * x[m.col_idx[k]];
        // The bound is absolute near zero and relative for large sums: a sum of 0 allows 1e-12, a
        // sum of 999 allows 1e-9.
        EXPECT_NEAR(static_cast<double *>(y.data)[i], sum, 1e-12 * (1 + std::abs(sum)));
    }
    std::free(y.data);

    // 494_bus is symmetric: its transpose is itself, entry for entry.
    client_object B{};
    ASSERT_EQ(VELM_GET(&B, "B"), 0);
    crstest::Crs back;
    back.precision = B.precision;
    back.rows = B.rows;
    back.cols = B.cols;
    back.row_ptr.assign(B.row_ptr, B.row_ptr + B.rows + 1);
    back.col_idx.assign(B.col_idx, B.col_idx + B.nnz);
    // values holds raw bytes, so the length is the entry count times the element size, not the
    // entry count.
    back.values.assign(static_cast<const char *>(B.data), (size_t)B.nnz * sizeof(double));
    EXPECT_EQ(crstest::dense_of<double>(back), crstest::dense_of<double>(m));
    std::free(B.data);
    std::free(B.row_ptr);
    std::free(B.col_idx);
}

TEST_F(CrsClient, FortranEntryPointsUseOneBasedIndices)
{
    // Starts nonzero so that a call which never writes ierr fails the check.
    int32_t ierr = -1;
    velm_init_(&ierr);
    ASSERT_EQ(ierr, 0);
    // 2 x 3: row 1 holds columns 3 and 1 (unsorted), row 2 column 2.
    std::vector<double> values{30, 10, 22};
    std::vector<int32_t> row_ptr{1, 3, 4}, col_idx{3, 1, 2};
    const int32_t m = 2, n = 3, nnz = 3, prec = VELM_PREC_DOUBLE;
    // The trailing 1 is the length of "A": Fortran strings have no terminator, so lengths follow
    // the other arguments by value. The 7 given to velm_exec_ counts the characters of its
    // statement in the same way.
    velm_put_matrix_crs_("A", values.data(), &m, &n, &nnz, row_ptr.data(), col_idx.data(), &prec,
                         &ierr, 1);
    ASSERT_EQ(ierr, 0);
    velm_exec_("T = A'~", &ierr, 7);
    ASSERT_EQ(ierr, 0);
    std::vector<double> t_values(3);
    std::vector<int32_t> t_ptr(4), t_idx(3);
    velm_get_matrix_crs_("T", t_values.data(), t_ptr.data(), t_idx.data(), &ierr, 1);
    ASSERT_EQ(ierr, 0);
    // T is 3 x 2, hence four pointers from 1 to nnz + 1 = 4. A's columns 1, 2 and 3 become rows
    // holding 10 in column 1, 22 in column 2 and 30 in column 1.
    EXPECT_EQ(t_ptr, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(t_idx, (std::vector<int32_t>{1, 2, 1}));
    EXPECT_EQ(t_values, (std::vector<double>{10, 22, 30}));
    // The stored A itself was sorted on receipt.
    velm_get_matrix_crs_("A", t_values.data(), t_ptr.data(), t_idx.data(), &ierr, 1);
    EXPECT_EQ(std::vector<int32_t>(t_idx.begin(), t_idx.end()), (std::vector<int32_t>{1, 3, 2}));
    EXPECT_EQ(t_values, (std::vector<double>{10, 30, 22}));
}
