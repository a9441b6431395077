#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/memory_policy.h"
#include "core/vector_cache.h"
#include "velm/velm.h"

namespace {

struct SizeCase {
    const char *text;
    int64_t bytes;
};

TEST(MemoryPolicy, SizesParseWithBinarySuffixes)
{
    const SizeCase cases[] = {
        {"0", 0},
        {"4096", 4096},
        {"64K", 64 << 10},
        {"64k", 64 << 10},
        {"3M", 3 << 20},
        {"3MB", 3 << 20},
        {"2G", 2LL << 30},
        {"1T", 1LL << 40},
        {"", -1},
        {"M", -1},
        {"-5", -1},
        {"+5", -1},
        {"12Q", -1},
        {"12MM", -1},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", -1},
        {"8388608T", -1},
    };
    for (const SizeCase &c : cases) EXPECT_EQ(velm::parse_memory_size(c.text), c.bytes) << c.text;
}

// With a cap of 64 MiB, one request above it and one that would take what
// the process holds past it are refused; a refusal changes nothing held.
TEST(MemoryPolicy, CapRefusesWhatWouldNotFit)
{
    setenv("VELM_MEMORY_LIMIT", "64M", 1);
    velm::memory_policy_reload();
    EXPECT_EQ(velm::memory_policy().limit, 64 << 20);
    EXPECT_EQ(velm_memory_admit(65 << 20, "test"), 0);
    EXPECT_EQ(velm_memory_admit(-1, "test"), 0);
    EXPECT_EQ(velm_malloc(-1, "test"), nullptr);
    EXPECT_EQ(velm_calloc(INT64_MAX, 2, "test"), nullptr);

    std::unique_ptr<void, decltype(&free)> held(velm_malloc(40 << 20, "test"), free);
    ASSERT_NE(held.get(), nullptr);
    EXPECT_EQ(velm_calloc(10 << 20, 3, "test"), nullptr);
    held.reset();
    std::unique_ptr<void, decltype(&free)> again(velm_calloc(10 << 20, 3, "test"), free);
    EXPECT_NE(again.get(), nullptr);

    unsetenv("VELM_MEMORY_LIMIT");
    velm::memory_policy_reload();
}

// Requests below the measuring threshold (4 MiB for a 64 MiB cap) are
// measured once they add up to it, so that many of them cannot pass the cap;
// freed vectors waiting in the vector cache are released before a refusal.
TEST(MemoryPolicy, SmallRequestsAddUpAndCachedVectorsGoFirst)
{
    setenv("VELM_MEMORY_LIMIT", "64M", 1);
    velm::memory_policy_reload();
    std::vector<std::unique_ptr<void, decltype(&free)>> held;
    bool refused = false;
    for (int k = 0; k < 64 && !refused; ++k) {
        held.emplace_back(velm_malloc(3 << 20, "test"), free);
        refused = held.back() == nullptr;
    }
    EXPECT_TRUE(refused);
    held.clear();

    vector_cache_init();
    std::vector<velm_object *> vectors;
    testing::internal::CaptureStdout();
    for (int k = 0; k < 40; ++k)
        vectors.push_back(velm_object_new_column_vector(VELM_PREC_DOUBLE, 1 << 17));
    for (velm_object *v : vectors) velm_object_free(v);
    EXPECT_EQ(velm::vector_cache_size(), 40);
    std::unique_ptr<void, decltype(&free)> large(velm_malloc(40 << 20, "test"), free);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(large.get(), nullptr);
    EXPECT_EQ(velm::vector_cache_size(), 0);

    unsetenv("VELM_MEMORY_LIMIT");
    velm::memory_policy_reload();
}

TEST(MemoryPolicy, SmallAndEmptyRequestsAreServed)
{
    std::unique_ptr<void, decltype(&free)> empty(velm_malloc(0, "test"), free);
    EXPECT_NE(empty.get(), nullptr);
    std::unique_ptr<void, decltype(&free)> zeroed(velm_calloc(0, 8, "test"), free);
    EXPECT_NE(zeroed.get(), nullptr);
    EXPECT_EQ(velm_memory_admit(4096, "test"), 1);
}

} // namespace
