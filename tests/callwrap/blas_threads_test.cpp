// The BLAS thread count of the wrapped calls: one thread for small calls, up
// to VELM_THREADS for large ones (fewer when other processes take the cores),
// and a user's OPENBLAS_NUM_THREADS untouched.
// Run twice by ctest, with and without OPENBLAS_NUM_THREADS.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "compute_threads.h"
#include "velm/lapack_dumb.h"

namespace {

int openblas_threads()
{
    void *library = dlopen("libopenblas.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return -1;
    auto get = reinterpret_cast<int (*)()>(dlsym(library, "openblas_get_num_threads"));
    const int threads = get ? get() : -1;
    dlclose(library);
    return threads;
}

// LU of a diagonally dominant matrix of order n.
void factor(int32_t n)
{
    std::vector<double> a(size_t(n) * size_t(n), 1.0);
    for (int32_t i = 0; i < n; ++i) a[size_t(i) * size_t(n + 1)] = n;
    std::vector<int32_t> ipiv((size_t)n);
    int32_t info = -1;
    call_dgetrf(n, n, a.data(), n, ipiv.data(), &info);
    ASSERT_EQ(info, 0);
}

TEST(BlasThreads, FollowTheWorkOfEachCallUnlessTheUserSetThem)
{
    if (openblas_threads() < 0) GTEST_SKIP() << "the BLAS is not OpenBLAS";
    const char *user = std::getenv("OPENBLAS_NUM_THREADS");
    const int fixed = user ? std::atoi(user) : 0;
    const struct {
        int32_t order;
        int most; // and at least 1
    } cases[] = {{20, 1}, {800, velm::compute_threads()}, {100, 1}};
    for (const auto &c : cases) {
        factor(c.order);
        if (fixed > 0) {
            EXPECT_EQ(openblas_threads(), fixed) << c.order;
        } else {
            EXPECT_GE(openblas_threads(), 1) << c.order;
            EXPECT_LE(openblas_threads(), c.most) << c.order;
        }
    }
}

} // namespace
