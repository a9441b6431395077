// Work buffers placed away from the arrays they run with. A pass reads and
// writes up to sixteen streams whose strides are often multiples of 4 KiB;
// when the scratch array also starts at the page offset of the result array,
// every stream falls into the same cache sets and loads wait on unrelated
// stores of equal page offset. Work buffers carry one page of slack, and each
// run starts its scratch half a page away from its other arrays, on a cache
// line boundary so that no vector of two complex values straddles lines.
#include <cstdint>

#include "korva_internal.h"

namespace {

constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kLine = 64;

std::uintptr_t page_offset(const void *p)
{
    return reinterpret_cast<std::uintptr_t>(p) % kPage;
}

// The page offset farthest from both a and b (the middle of the wider gap).
std::uintptr_t farthest_offset(std::uintptr_t a, std::uintptr_t b)
{
    if (a > b) {
        std::uintptr_t t = a;
        a = b;
        b = t;
    }
    const std::uintptr_t inner = b - a, outer = kPage - inner;
    return inner >= outer ? a + inner / 2 : (b + outer / 2) % kPage;
}

} // namespace

extern "C" {

korva_complex *korva_work_alloc(int32_t n)
{
    const size_t elements = static_cast<size_t>(n) + kPage / sizeof(korva_complex);
    return static_cast<korva_complex *>(korva_malloc(sizeof(korva_complex) * elements));
}

korva_complex *korva_place_scratch(korva_complex *work, const void *a, const void *b)
{
    const std::uintptr_t target = farthest_offset(page_offset(a), page_offset(b)) / kLine * kLine;
    const std::uintptr_t shift = (target + kPage - page_offset(work)) % kPage;
    return work + shift / sizeof(korva_complex);
}

} // extern "C"
