// The size policy: every allocation sized from outside input is admitted
// only when it fits the machine's memory available now (less a reserve) and
// the cap on what the server holds together. Small requests are measured
// only once they add up to the threshold, so the hot paths pay next to
// nothing for it.
#include "core/memory_policy.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/names.h"
#include "core/vector_cache.h"
#include "velm/velm.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator keeps its own books; mallinfo2 does not see it.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace velm {

namespace {

constexpr int64_t MiB = (int64_t)1 << 20;

int64_t physical_memory()
{
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? (int64_t)pages * size : (int64_t)1 << 34;
}

memory_policy_settings read_settings()
{
    memory_policy_settings s;
    s.physical = physical_memory();
    s.reserve = std::max<int64_t>(256 * MiB, s.physical / 32);
    s.limit = s.physical - s.reserve;
    if (const char *text = getenv("VELM_MEMORY_LIMIT"); text && *text) {
        int64_t limit = parse_memory_size(text);
        if (limit > 0)
            s.limit = limit;
        else
            error("VELM_MEMORY_LIMIT: invalid size \"%.64s\" (ignored)", text);
    }
    s.threshold = std::min<int64_t>(8 * MiB, s.limit / 16);
    return s;
}

memory_policy_settings &settings()
{
    static memory_policy_settings s = read_settings();
    return s;
}

// MemAvailable of /proc/meminfo in bytes, or -1 when it cannot be read.
int64_t memory_available()
{
    FILE *f = fopen("/proc/meminfo", "r");
    if (!f) return -1;
    char line[128];
    int64_t bytes = -1;
    while (fgets(line, sizeof line, f)) {
        long long kib;
        if (sscanf(line, "MemAvailable: %lld kB", &kib) == 1) {
            bytes = (int64_t)kib * 1024;
            break;
        }
    }
    fclose(f);
    return bytes;
}

bool refuse(int64_t bytes, const char *what)
{
    error("out of memory (%s: %lld bytes)", what ? what : "allocation", (long long)bytes);
    return false;
}

// Bytes of small requests admitted since the last measurement: once they add
// up to the threshold the next request is measured, so that many small
// values cannot pass the cap unseen either.
int64_t unmeasured = 0;

bool fits_in_held(int64_t bytes, const memory_policy_settings &s)
{
    if (memory_held() <= s.limit - bytes) return true;
    // Freed vectors waiting for reuse are the first to go.
    if (vector_cache_release() == 0) return false;
    return memory_held() <= s.limit - bytes;
}

bool admit(int64_t bytes, const char *what)
{
    const memory_policy_settings &s = settings();
    if (bytes < 0 || bytes > s.physical || bytes > s.limit) return refuse(bytes, what);
    if (bytes < s.threshold) {
        unmeasured += bytes;
        if (unmeasured < s.threshold) return true;
    }
    unmeasured = 0;
    const int64_t available = memory_available();
    if (available >= 0 && bytes > available - s.reserve) {
        vector_cache_release();
        return refuse(bytes, what);
    }
    if (!fits_in_held(bytes, s)) return refuse(bytes, what);
    return true;
}

} // namespace

const memory_policy_settings &memory_policy()
{
    return settings();
}

void memory_policy_reload()
{
    settings() = read_settings();
    unmeasured = 0;
}

int64_t parse_memory_size(const char *text)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long n = strtoull(text, &end, 10);
    if (end == text || errno != 0 || *text == '-' || *text == '+') return -1;
    int shift = 0;
    switch (*end) {
    case '\0': break;
    case 'k':
    case 'K':
        shift = 10;
        ++end;
        break;
    case 'm':
    case 'M':
        shift = 20;
        ++end;
        break;
    case 'g':
    case 'G':
        shift = 30;
        ++end;
        break;
    case 't':
    case 'T':
        shift = 40;
        ++end;
        break;
    default: return -1;
    }
    if (*end == 'B' || *end == 'b') ++end;
    if (*end != '\0' || n > ((unsigned long long)INT64_MAX >> shift)) return -1;
    return (int64_t)(n << shift);
}

int64_t memory_held()
{
#if defined(__SANITIZE_ADDRESS__)
    return (int64_t)__sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    return (int64_t)(info.uordblks + info.hblkhd);
#endif
}

} // namespace velm

namespace {

// A large block is laid on huge-page boundaries and offered to the kernel's
// transparent huge pages: filling fresh memory then costs one page fault per
// 2 MiB instead of one per 4 KiB, most of the price of receiving a large
// value now that such blocks go back to the system when they are freed. The
// block is still released with free().
constexpr size_t huge_page_bytes = (size_t)2 << 20;
constexpr int64_t huge_block_threshold = (int64_t)8 << 20;

void *allocate_block(int64_t bytes)
{
    if (bytes < huge_block_threshold) return malloc(bytes > 0 ? (size_t)bytes : 1);
    const size_t rounded = ((size_t)bytes + huge_page_bytes - 1) & ~(huge_page_bytes - 1);
    void *p = aligned_alloc(huge_page_bytes, rounded);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

} // namespace

extern "C" {

VELM_EXPORT int velm_memory_admit(int64_t bytes, const char *what)
{
    return velm::admit(bytes, what) ? 1 : 0;
}

VELM_EXPORT void *velm_malloc(int64_t bytes, const char *what)
{
    if (!velm::admit(bytes, what)) return nullptr;
    void *p = allocate_block(bytes);
    if (!p) velm::refuse(bytes, what);
    return p;
}

VELM_EXPORT void *velm_calloc(int64_t count, int64_t size, const char *what)
{
    int64_t bytes;
    if (count < 0 || size < 0 || __builtin_mul_overflow(count, size, &bytes)) {
        velm::error("out of memory (%s: %lld x %lld bytes)", what ? what : "allocation",
                    (long long)count, (long long)size);
        return nullptr;
    }
    if (!velm::admit(bytes, what)) return nullptr;
    void *p = calloc(bytes > 0 ? (size_t)bytes : 1, 1);
    if (!p) velm::refuse(bytes, what);
    return p;
}
}
