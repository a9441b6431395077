// The band product's loop against the column-by-column order it promises:
// y(i) = beta y(i), then y(i) += (alpha x(j)) a(i, j) for ascending j, bit
// for bit (finite complex products round alike with or without the checks
// for infinities), over narrow and wide bands, tall and wide matrices, the cuts
// between row blocks and bands large enough to share their rows among the
// default threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <vector>

#include "velm/band_product.h"

namespace {

template <class T> T value(int64_t k)
{
    if constexpr (std::is_floating_point_v<T>)
        return T(1) / T(1 + k % 1013);
    else
        return T(1.0 / double(1 + k % 1013), 1.0 / double(2 + k % 89));
}

struct Shape {
    int64_t m, n;
    int32_t kl, ku;
    double alpha, beta;
};

template <class T> void check(const Shape &c)
{
    SCOPED_TRACE(testing::Message() << c.m << " x " << c.n << " kl " << c.kl << " ku " << c.ku
                                    << " alpha " << c.alpha << " beta " << c.beta);
    const int64_t ld = c.kl + c.ku + 1;
    std::vector<T> a(size_t(c.n * ld)), x(size_t(c.n)), y(size_t(c.m));
    for (size_t k = 0; k < a.size(); ++k) a[k] = value<T>(int64_t(k) * 7919);
    for (size_t k = 0; k < x.size(); ++k) x[k] = value<T>(int64_t(k) + 3);
    for (size_t k = 0; k < y.size(); ++k) y[k] = value<T>(int64_t(k) * 31 + 5);
    const T alpha(c.alpha), beta(c.beta);
    std::vector<T> want = y;
    for (T &e : want) e = beta == T(0) ? T(0) : beta * e;
    for (int64_t j = 0; j < c.n; ++j) {
        const T xj = alpha * x[size_t(j)];
        for (int64_t i = std::max<int64_t>(0, j - c.ku); i <= std::min(c.m - 1, j + c.kl); ++i)
            want[size_t(i)] += xj * a[size_t(j * ld + c.ku + i - j)];
    }
    velm::band_product(c.m, c.n, c.kl, c.ku, a.data(), alpha, x.data(), beta, y.data());
    int64_t wrong = 0, first = -1;
    for (size_t i = 0; i < y.size(); ++i)
        if (y[i] != want[i] && wrong++ == 0) first = int64_t(i);
    EXPECT_EQ(wrong, 0) << "first wrong row " << first;
}

const Shape shapes[] = {{1, 1, 0, 0, 1, 0},
                        {5, 3, 2, 1, 1, 0},
                        {3, 7, 0, 4, -2, 0.5},
                        {1000, 1000, 2, 2, 1, 0},
                        {1000, 1000, 20, 30, 0.75, -1.25},
                        {700, 1000, 20, 30, 1, 1},
                        {1000, 700, 30, 20, 1, 0},
                        {3000, 100, 5, 7, 1, 0},
                        {2000, 2000, 600, 3, 1, 0},
                        {2000, 2000, 3, 600, 1, 0},
                        // Several threads, narrow and wide.
                        {400000, 400000, 1, 2, 1, 0},
                        {100000, 100000, 40, 40, -1, 1},
                        {20000, 19000, 200, 150, 1, 0}};

TEST(BandProduct, EveryRowInTheColumnOrderInEveryPrecision)
{
    for (const Shape &c : shapes) {
        check<double>(c);
        check<float>(c);
    }
    for (const Shape &c : {shapes[2], shapes[4], shapes[8], shapes[11]}) {
        check<std::complex<float>>(c);
        check<std::complex<double>>(c);
    }
}

} // namespace
