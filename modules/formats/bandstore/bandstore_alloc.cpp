// Creation of band records and the layout limits.
#include <cstdlib>
#include <cstring>

#include "bandstore_internal.h"

namespace bandstore {

// Bandwidths are tested first so that a bad one gets its own message. A result of 0 is valid and
// stands for a band without columns; only a negative result is a failure.
int64_t layout_elements(int64_t cols, int64_t height, int32_t kl, int32_t ku)
{
    if (kl < 0) {
        velm::report_from("bandstore", "invalid lower bandwidth %d", kl);
        return -1;
    }
    if (ku < 0) {
        velm::report_from("bandstore", "invalid upper bandwidth %d", ku);
        return -1;
    }
    // The height > 0 test guards the division, which bounds the product without computing it. At
    // height 3, up to 715827882 columns pass.
    if (cols < 0 || height < 0 || height > INT32_MAX || (height > 0 && cols > INT32_MAX / height)) {
        velm::report_from("bandstore", "band too large (%lld columns, kl = %d, ku = %d)",
                          (long long)cols, kl, ku);
        return -1;
    }
    return cols * height;
}

void release_record(band_storage *record)
{
    if (!record) return;
    free(record->values);
    free(record);
}

// The sign test keeps an object with a negative format id from matching while the band format's
// own id is still negative.
bool is_band_matrix(const velm_object *object)
{
    return object->kind == VELM_KIND_MATRIX && velm_band_format_id >= 0 &&
           object->format_id == velm_band_format_id;
}

} // namespace bandstore

using namespace bandstore;

extern "C" VELM_EXPORT band_storage *velm_band_allocate(int precision, int32_t kl, int32_t ku,
                                                        int32_t cols)
{
    // Widening kl first keeps the sum from overflowing 32 bits. With kl = 1, ku = 2 and 5 columns,
    // the height is 4 and the count 20.
    const int64_t count = layout_elements(cols, (int64_t)kl + ku + 1, kl, ku);
    if (count < 0) return nullptr;
    const int size = velm_element_size(precision);
    band_storage *record = static_cast<band_storage *>(calloc(1, sizeof(band_storage)));
    if (!record) return nullptr;
    record->kl = kl;
    record->ku = ku;
    if (size == 0) {
        trap(format_unit, __LINE__);
        return record;
    }
    record->values = velm_malloc(count * size, "band matrix");
    if (!record->values) {
        free(record);
        return nullptr;
    }
    return record;
}
