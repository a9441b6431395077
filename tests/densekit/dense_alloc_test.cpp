// velm_dense_allocate as other modules reach it: densekit.so opened in this
// process, which supplies the server's exports.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "velm/velm.h"

namespace {

using allocate_fn = dense_storage *(*)(int, int32_t, int32_t);

// Opens the module afresh for each test and fetches the function by its exported name, so the
// tests call it without linking against it.
class DenseAllocate : public testing::Test {
protected:
    void SetUp() override
    {
        // RTLD_NOW resolves the module's function references at once, so an export this process
        // lacks fails here, with dlerror() giving the reason, and not in the middle of a test.
        handle_ = dlopen((std::string(VELM_MODULE_DIR) + "/densekit.so").c_str(), RTLD_NOW);
        ASSERT_NE(handle_, nullptr) << dlerror();
        allocate_ = reinterpret_cast<allocate_fn>(dlsym(handle_, "velm_dense_allocate"));
        ASSERT_NE(allocate_, nullptr);
    }
    void TearDown() override
    {
        // gtest runs TearDown even after SetUp has failed, when the handle may still be null.
        if (handle_) dlclose(handle_);
    }
    // The record and its element array are separate blocks; the array goes first because the
    // record holds its pointer.
    static void release(dense_storage *d)
    {
        if (d) free(d->values);
        free(d);
    }

    void *handle_ = nullptr;
    allocate_fn allocate_ = nullptr;
};

TEST_F(DenseAllocate, EveryPrecisionGetsRoomForAllElements)
{
    const struct {
        int precision;
        size_t size;
    } cases[] = {{VELM_PREC_FLOAT, 4},           {VELM_PREC_DOUBLE, 8}, {VELM_PREC_COMPLEX, 8},
                 {VELM_PREC_DOUBLE_COMPLEX, 16}, {VELM_PREC_INT, 4},    {VELM_PREC_LONG, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.precision);
        dense_storage *d = allocate_(c.precision, 7, 5);
        ASSERT_NE(d, nullptr);
        // For the double complex case this writes 7 * 5 * 16 = 560 bytes.
        ASSERT_NE(d->values, nullptr);
        // Every byte is writable (the sanitizer build checks the extent).
        std::memset(d->values, 0x5a, 7 * 5 * c.size);
        release(d);
        // An empty matrix still has an element array.
        d = allocate_(c.precision, 0, 3);
        ASSERT_NE(d, nullptr);
        EXPECT_NE(d->values, nullptr);
        release(d);
    }
}

TEST_F(DenseAllocate, UnknownPrecisionTrapsAndGivesNoElements)
{
    testing::internal::CaptureStderr();
    dense_storage *d = allocate_(3, 2, 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("*** should not reach here (dense_alloc, line "), std::string::npos) << err;
    // The record itself is still returned, only without elements, so the caller has to check
    // values as well and still release the record.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->values, nullptr);
    release(d);
}

TEST_F(DenseAllocate, ImpossibleSizesGiveNull)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(allocate_(VELM_PREC_DOUBLE, -1, 4), nullptr);
    // The byte count, nearly 2^62 elements of 16 bytes, does not fit in 64 bits, so a wrapped
    // product must not pass for a small request.
    EXPECT_EQ(allocate_(VELM_PREC_DOUBLE_COMPLEX, INT32_MAX, INT32_MAX), nullptr);
    // 160 GB: more than the machine has.
    EXPECT_EQ(allocate_(VELM_PREC_DOUBLE_COMPLEX, 100000, 100000), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error: out of memory (dense matrix: 160000000000 bytes)"),
              std::string::npos)
        << err;
}

} // namespace
