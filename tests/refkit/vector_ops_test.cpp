// Vector operations of the reference kit.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ovi_kit.h"

namespace {

TEST(VectorOps, Updates)
{
    const double x[] = {1.0, -2.0, 3.0};
    double y[] = {10.0, 20.0, 30.0};
    ovi_axpy(3, 2.0, x, y);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{12.0, 16.0, 36.0}));
    ovi_xpay(3, x, 0.5, y);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{7.0, 6.0, 21.0}));
    double z[] = {0.0, 0.0, 0.0};
    ovi_axpyz(3, -1.0, x, y, z);
    EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{6.0, 8.0, 18.0}));
    ovi_scal(3, -2.0, z);
    EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{-12.0, -16.0, -36.0}));
    ovi_setv(2, 4.5, z);
    EXPECT_EQ(std::vector<double>(z, z + 3), (std::vector<double>{4.5, 4.5, -36.0}));
}

TEST(VectorOps, NonPositiveCountsDoNothing)
{
    const double x[] = {1.0};
    double y[] = {2.0};
    double z[] = {3.0};
    for (int n : {0, -1}) {
        ovi_axpy(n, 1.0, x, y);
        ovi_xpay(n, x, 1.0, y);
        ovi_axpyz(n, 1.0, x, y, z);
        ovi_scal(n, 0.0, y);
        ovi_setv(n, 0.0, z);
        EXPECT_EQ(ovi_copy(n, x, y), 0);
        EXPECT_EQ(ovi_copy_(n, x, 1, y, 1), 0);
        EXPECT_EQ(ovi_dot(n, x, x), 0.0);
        EXPECT_EQ(ovi_nrm2(n, x), 0.0);
    }
    EXPECT_EQ(y[0], 2.0);
    EXPECT_EQ(z[0], 3.0);
}

TEST(VectorOps, DotSumsFromTheFirstElementUp)
{
    // Left to right: (1e16 + 1) + 1 - 1e16 loses both ones; any pairing of
    // the last two terms first would keep one.
    const double x[] = {1e16, 1.0, 1.0, -1e16};
    const double ones[] = {1.0, 1.0, 1.0, 1.0};
    EXPECT_EQ(ovi_dot(4, x, ones), 0.0);
    const double a[] = {1.0, 2.0, 3.0};
    EXPECT_EQ(ovi_dot(3, a, a), 14.0);
}

TEST(VectorOps, Nrm2)
{
    const double zeros[] = {0.0, 0.0, 0.0};
    EXPECT_EQ(ovi_nrm2(3, zeros), 0.0);
    const double three_four[] = {3.0, 4.0};
    EXPECT_DOUBLE_EQ(ovi_nrm2(2, three_four), 5.0);
    const double huge[] = {3e200, 0.0, -4e200};
    EXPECT_DOUBLE_EQ(ovi_nrm2(3, huge), 5e200);
    const double tiny[] = {3e-200, 4e-200};
    EXPECT_DOUBLE_EQ(ovi_nrm2(2, tiny), 5e-200);
}

TEST(VectorOps, ContiguousCopy)
{
    for (int n : {1, 6, 7, 10, 15}) {
        std::vector<double> x(n), y(n + 1, -1.0);
        for (int i = 0; i < n; ++i) x[i] = i + 0.5;
        EXPECT_EQ(ovi_copy_(n, x.data(), 1, y.data(), 1), 0);
        EXPECT_EQ(std::vector<double>(y.begin(), y.begin() + n), x) << "n " << n;
        EXPECT_EQ(y[n], -1.0) << "wrote past the end, n " << n;
        std::vector<double> y2(n);
        EXPECT_EQ(ovi_copy(n, x.data(), y2.data()), 0);
        EXPECT_EQ(y2, x);
    }
}

TEST(VectorOps, StridedCopy)
{
    const double x[] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    double y[6] = {};
    ovi_copy_(3, x, -1, y, 1);
    EXPECT_EQ(std::vector<double>(y, y + 3), (std::vector<double>{3.0, 2.0, 1.0}));

    double y2[6] = {};
    ovi_copy_(3, x, 2, y2, -2); // reads x[0], x[2], x[4]; writes y[4], y[2], y[0]
    EXPECT_EQ(std::vector<double>(y2, y2 + 6), (std::vector<double>{5.0, 0.0, 3.0, 0.0, 1.0, 0.0}));

    double y3[3] = {};
    ovi_copy_(3, x, 0, y3, 1); // a zero stride repeats one element
    EXPECT_EQ(std::vector<double>(y3, y3 + 3), (std::vector<double>{1.0, 1.0, 1.0}));
}

} // namespace
