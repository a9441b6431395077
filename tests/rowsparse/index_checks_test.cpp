// The checks of received row pointers and column indices, up to the largest
// row count a put may give (2^31-1 rows: 8 GiB of row pointers). That array
// is one small shared block mapped over and over, so the test costs 2 MiB.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "crs_index_checks.h"

namespace {

constexpr size_t block_bytes = size_t(2) << 20;

// count int32 slots (rounded up to whole blocks) that all alias one zeroed
// block, followed by an inaccessible guard block.
class aliased_array {
public:
    explicit aliased_array(int64_t count)
    {
        const size_t bytes =
            (size_t(count) * sizeof(int32_t) + block_bytes - 1) / block_bytes * block_bytes;
        fd_ = memfd_create("row pointers", 0);
        if (fd_ < 0 || ftruncate(fd_, block_bytes) != 0) return;
        length_ = bytes + block_bytes;
        void *base =
            mmap(nullptr, length_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return;
        base_ = static_cast<char *>(base);
        for (size_t at = 0; at < bytes; at += block_bytes)
            if (mmap(base_ + at, block_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd_,
                     0) == MAP_FAILED) {
                munmap(base_, length_);
                base_ = nullptr;
                return;
            }
    }
    ~aliased_array()
    {
        if (base_) munmap(base_, length_);
        if (fd_ >= 0) close(fd_);
    }
    int32_t *data() const { return reinterpret_cast<int32_t *>(base_); }

private:
    int fd_ = -1;
    char *base_ = nullptr;
    size_t length_ = 0;
};

TEST(CrsIndexChecks, RowPointersOfTheLargestRowCount)
{
    const aliased_array row_ptr(int64_t(INT32_MAX) + 1);
    ASSERT_NE(row_ptr.data(), nullptr);
    EXPECT_TRUE(rowsparse::take_row_pointers(row_ptr.data(), INT32_MAX, 0, 0));
    EXPECT_FALSE(
        rowsparse::take_row_pointers(row_ptr.data(), INT32_MAX, 1, 0)); // never reaches nnz
}

TEST(CrsIndexChecks, RowPointersAndColumnsShiftToZeroBased)
{
    struct Case {
        std::vector<int32_t> row_ptr;
        int32_t nnz;
        int origin;
        bool valid;
    };
    const Case cases[] = {
        {{1, 2, 4}, 3, 1, true},  {{0, 1, 3}, 3, 0, true},  {{0, 2, 1}, 2, 0, false},
        {{1, 1, 1}, 0, 0, false}, {{0, 1, 2}, 3, 0, false}, {{0, 4}, 3, 0, false},
    };
    for (const Case &c : cases) {
        std::vector<int32_t> p = c.row_ptr;
        EXPECT_EQ(rowsparse::take_row_pointers(p.data(), int32_t(p.size()) - 1, c.nnz, c.origin),
                  c.valid);
        if (c.valid) {
            EXPECT_EQ(p, (std::vector<int32_t>{0, 1, 3}));
        }
    }
    std::vector<int32_t> columns{1, 3, INT32_MAX};
    EXPECT_FALSE(rowsparse::take_columns(columns.data(), 3, 3, 1));
    columns = {1, 3, 2};
    EXPECT_TRUE(rowsparse::take_columns(columns.data(), 3, 3, 1));
    EXPECT_EQ(columns, (std::vector<int32_t>{0, 2, 1}));
    columns = {0, -1};
    EXPECT_FALSE(rowsparse::take_columns(columns.data(), 2, 3, 0));
}

} // namespace
