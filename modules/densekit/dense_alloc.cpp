// velm_dense_allocate: dense records for the matrices densekit hands out.
#include "velm/dense_alloc.h"

#include <cstdlib>

#include "velm/dense_record.h"
#include "velm/diag.h"

extern "C" VELM_EXPORT dense_storage *velm_dense_allocate(int precision, int32_t rows, int32_t cols)
{
    if (velm_element_size(precision) == 0) {
        velm::trap("dense_alloc", __LINE__);
        auto *record = static_cast<dense_storage *>(malloc(sizeof(dense_storage)));
        if (record) record->values = nullptr;
        return record;
    }
    // The element array is admitted by the memory policy inside allocate.
    const int64_t count = velm_dense::element_count(precision, rows, cols);
    if (count < 0) return nullptr;
    return velm_dense::allocate(precision, count, false).storage;
}
