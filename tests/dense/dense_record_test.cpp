// The one constructor of dense matrices, in-process over the server's
// objects and memory policy: which step refuses a request decides the
// message every caller prints.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "velm/dense_record.h"
#include "velm/velm.h"

namespace {

using velm_dense::alloc_status;

TEST(DenseRecord, NewMatrixRefusesAtTheFirstFailingStep)
{
    constexpr int format = 7;
    const struct {
        int precision;
        int32_t rows, cols;
        alloc_status status;
        const char *message; // on standard error, "" for none
    } cases[] = {
        {VELM_PREC_DOUBLE, 3, 2, alloc_status::ok, ""},
        {VELM_PREC_DOUBLE_COMPLEX, 0, 4, alloc_status::ok, ""},
        {VELM_PREC_DOUBLE, -1, 2, alloc_status::invalid_shape, ""},
        {VELM_PREC_DOUBLE, 2, -1, alloc_status::invalid_shape, ""},
        {3, 2, 2, alloc_status::invalid_shape, ""},
        {VELM_PREC_DOUBLE_COMPLEX, INT32_MAX, INT32_MAX, alloc_status::too_large, ""},
        // 160 GB: more than the machine has; the refusal names the caller.
        {VELM_PREC_DOUBLE_COMPLEX, 100000, 100000, alloc_status::refused,
         "Error: out of memory (caller: 160000000000 bytes)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.precision << " " << c.rows << " x " << c.cols);
        testing::internal::CaptureStderr();
        const velm_dense::matrix m =
            velm_dense::new_matrix(c.precision, format, c.rows, c.cols, true, "caller");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m.status, c.status);
        if (*c.message)
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
        else
            EXPECT_EQ(err, "");
        if (c.status != alloc_status::ok) {
            EXPECT_EQ(m.object, nullptr);
            continue;
        }
        ASSERT_NE(m.object, nullptr);
        EXPECT_EQ(m.object->format_id, format);
        EXPECT_EQ(m.object->u.matrix.rows, c.rows);
        EXPECT_EQ(m.object->u.matrix.cols, c.cols);
        auto *storage = static_cast<dense_storage *>(m.object->u.matrix.storage);
        ASSERT_NE(storage, nullptr);
        ASSERT_NE(storage->values, nullptr);
        // Asked for cleared: every element is zero.
        const std::string zeros(m.bytes, '\0');
        EXPECT_EQ(std::memcmp(storage->values, zeros.data(), m.bytes), 0);
        velm_dense::release(storage);
        m.object->u.matrix.storage = nullptr;
        velm_object_free(m.object);
    }
}

} // namespace
