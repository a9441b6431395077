// Vector operations and the matrix-vector product, compressed-row and dense.
#include <gtest/gtest.h>

#include <vector>

#include "lis_handles.h"

namespace {

TEST(Vector, CreateSetAndDirectAccess)
{
    vector_handle v(3);
    EXPECT_EQ(v.values(), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(lis_vector_set(1, 2.5, v.v), LIS_SUCCESS);
    // Indices count from 0, so 3 is the first one past the end. The comparison below also shows
    // that the refused calls changed nothing.
    EXPECT_EQ(lis_vector_set(3, 1.0, v.v), LIS_ILL_OPTION);
    EXPECT_EQ(lis_vector_set(-1, 1.0, v.v), LIS_ILL_OPTION);
    // A write through the raw pointer lands in the vector's own storage and needs no further call
    // to become visible.
    lis_vector_values(v.v)[2] = 7.0;
    EXPECT_EQ(v.values(), (std::vector<double>{0, 2.5, 7}));
    EXPECT_EQ(lis_vector_set_all(-1.5, v.v), LIS_SUCCESS);
    EXPECT_EQ(v.values(), (std::vector<double>{-1.5, -1.5, -1.5}));
    int n = 0;
    EXPECT_EQ(lis_vector_get_size(v.v, &n), LIS_SUCCESS);
    EXPECT_EQ(n, 3);
}

TEST(Vector, CreateRefusesNegativeSizeAndDistribution)
{
    lis_vector v = nullptr;
    EXPECT_EQ(lis_vector_create(-1, 0, 0, &v), LIS_ILL_OPTION);
    // The nonzero second argument is refused here, whereas the accepted call below passes 0. That
    // call makes an empty vector, which still has to be destroyed.
    EXPECT_EQ(lis_vector_create(4, 4, 0, &v), LIS_ILL_OPTION);
    EXPECT_EQ(lis_vector_create(0, 0, 0, &v), LIS_SUCCESS);
    lis_vector_destroy(v);
}

TEST(Vector, AxpyXpayDotNorm)
{
    vector_handle x(std::vector<double>{1, 2, 3}), y(std::vector<double>{4, 5, 6});
    // axpy forms y := 2x + y, so the first element is 2 * 1 + 4 = 6. xpay scales the other
    // operand, y := x - y, which turns it into 1 - 6 = -5. These are small whole numbers, so exact
    // comparison holds.
    EXPECT_EQ(lis_vector_axpy(2.0, x.v, y.v), LIS_SUCCESS);
    EXPECT_EQ(y.values(), (std::vector<double>{6, 9, 12}));
    EXPECT_EQ(lis_vector_xpay(x.v, -1.0, y.v), LIS_SUCCESS);
    EXPECT_EQ(y.values(), (std::vector<double>{-5, -7, -9}));
    double d = 0;
    EXPECT_EQ(lis_vector_dot(x.v, y.v, &d), LIS_SUCCESS);
    EXPECT_EQ(d, -5 - 14 - 27);
    vector_handle v(std::vector<double>{3, 4});
    EXPECT_EQ(lis_vector_nrm2(v.v, &d), LIS_SUCCESS);
    EXPECT_EQ(d, 5.0);
    EXPECT_EQ(lis_vector_axpy(1.0, x.v, v.v), LIS_ILL_OPTION) << "sizes differ";
    // One vector serves as both operands, so the kernel must cope with aliasing, which lis_matvec
    // refuses.
    EXPECT_EQ(lis_vector_xpay(x.v, 1.0, x.v), LIS_SUCCESS);
    EXPECT_EQ(x.values(), (std::vector<double>{2, 4, 6})) << "x := x + 1*x";
}

TEST(Vector, LongKernelsMatchASimpleLoop)
{
    const int n = 1003; // not a multiple of any vector width
    std::vector<double> a(n), b(n);
    double expected = 0.0;
    for (int i = 0; i < n; ++i) {
        a[i] = 1.0 / (i + 1);
        b[i] = i % 7 - 3.0;
        expected += a[i] * b[i];
    }
    vector_handle x(a), y(b);
    double d = 0;
    lis_vector_dot(x.v, y.v, &d);
    // Blocks of 4 or 8 leave a remainder of 3, and losing those last terms would exceed the
    // tolerance. Some tolerance is needed because adding in another order rounds differently.
    EXPECT_NEAR(d, expected, 1e-12);
}

// 3x3 [[2 0 1] [0 3 0] [4 0 5]] with row 2 unsorted and a repeated entry.
crs_matrix small_crs()
{
    crs_matrix A;
    A.n = 3;
    // Row 2 spans positions 3 to 5 and lists column 2, then 0, then 2 again, so its diagonal sums
    // to 5 + 0.5 = 5.5.
    A.ptr = {0, 2, 3, 6};
    A.col = {0, 2, 1, 2, 0, 2};
    A.val = {2, 1, 3, 5, 4, 0.5};
    return A;
}

TEST(Matrix, CompressedRowProductSumsRepeats)
{
    crs_matrix A = small_crs();
    matrix_handle M(A);
    vector_handle x(std::vector<double>{1, 2, 3}), y(3);
    EXPECT_EQ(lis_matvec(M.A, x.v, y.v), LIS_SUCCESS);
    // The last element is 5 * 3 + 4 * 1 + 0.5 * 3 = 20.5. Keeping just one of the repeats would
    // give 19 or 5.5.
    EXPECT_EQ(y.values(), (std::vector<double>{5, 6, 20.5}));
    // Writing the result of row 0 into x would change the x[0] that row 2 still has to read.
    EXPECT_EQ(lis_matvec(M.A, x.v, x.v), LIS_ILL_OPTION) << "in place";
}

TEST(Matrix, DenseProductIsColumnMajor)
{
    // Read by rows, this array would be [[1 3] [2 4]] and the product {4, 6}, so the expected {3,
    // 7} tells the layouts apart.
    std::vector<double> a = {1, 3, 2, 4}; // [[1 2] [3 4]]
    matrix_handle M(2, a);
    vector_handle x(std::vector<double>{1, 1}), y(2);
    EXPECT_EQ(lis_matvec(M.A, x.v, y.v), LIS_SUCCESS);
    EXPECT_EQ(y.values(), (std::vector<double>{3, 7}));
}

TEST(Matrix, AssembleChecksTheArrays)
{
    struct bad {
        std::vector<int> ptr, col;
    };
    const bad cases[] = {
        {{1, 1, 2, 3}, {0, 1, 2}},  // first start not 0
        {{0, 2, 1, 3}, {0, 1, 2}},  // decreasing
        {{0, 1, 2, 4}, {0, 1, 2}},  // last start not nnz
        {{0, 1, 2, 3}, {0, 3, 2}},  // column outside
        {{0, 1, 2, 3}, {0, -1, 2}}, // negative column
    };
    std::vector<double> values = {1, 1, 1};
    for (const bad &c : cases) {
        // The cases are const and the matrix takes writable pointers, so each round works on its
        // own copies.
        std::vector<int> ptr = c.ptr, col = c.col;
        lis_matrix A = nullptr;
        ASSERT_EQ(lis_matrix_create(3, 0, 0, &A), LIS_SUCCESS);
        // Setting the arrays succeeds even when they are inconsistent; the refusal is expected
        // from assemble.
        ASSERT_EQ(lis_matrix_set_crs(3, ptr.data(), col.data(), values.data(), A), LIS_SUCCESS);
        EXPECT_EQ(lis_matrix_assemble(&A, LIS_MATRIX_CRS), LIS_ILL_OPTION);
        // The arrays belong to the vectors, so they are detached before destroy, which would
        // otherwise free them.
        lis_matrix_unset(A);
        lis_matrix_destroy(A);
    }
}

TEST(Matrix, AssembleWantsTheTypeThatWasSet)
{
    crs_matrix A = small_crs();
    lis_matrix M = nullptr;
    ASSERT_EQ(lis_matrix_create(3, 0, 0, &M), LIS_SUCCESS);
    ASSERT_EQ(lis_matrix_set_crs(6, A.ptr.data(), A.col.data(), A.val.data(), M), LIS_SUCCESS);
    // The two refusals must leave the matrix usable, as the right type is then accepted on the
    // same handle.
    EXPECT_EQ(lis_matrix_assemble(&M, LIS_MATRIX_DNS), LIS_ILL_OPTION);
    EXPECT_EQ(lis_matrix_assemble(&M, 7), LIS_ILL_OPTION);
    EXPECT_EQ(lis_matrix_assemble(&M, LIS_MATRIX_CRS), LIS_SUCCESS);
    int n = 0;
    EXPECT_EQ(lis_matrix_get_size(M, &n), LIS_SUCCESS);
    EXPECT_EQ(n, 3);
    lis_matrix_unset(M);
    lis_matrix_destroy(M);
}

TEST(Matrix, DestroyFreesTheArraysStillAttached)
{
    // Run under the address sanitizer this shows as a leak or a double free
    // if destroy does not free exactly the attached arrays.
    lis_matrix M = nullptr;
    ASSERT_EQ(lis_matrix_create(1, 0, 0, &M), LIS_SUCCESS);
    // The arrays come from malloc because destroy is to release them, so this test calls no unset.
    int *ptr = static_cast<int *>(std::malloc(2 * sizeof(int)));
    int *col = static_cast<int *>(std::malloc(sizeof(int)));
    double *val = static_cast<double *>(std::malloc(sizeof(double)));
    ptr[0] = 0;
    ptr[1] = 1;
    col[0] = 0;
    val[0] = 2.0;
    ASSERT_EQ(lis_matrix_set_crs(1, ptr, col, val, M), LIS_SUCCESS);
    ASSERT_EQ(lis_matrix_assemble(&M, LIS_MATRIX_CRS), LIS_SUCCESS);
    EXPECT_EQ(lis_matrix_destroy(M), LIS_SUCCESS);
}

} // namespace
