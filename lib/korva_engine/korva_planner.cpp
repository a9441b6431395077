// The 1-D planner: radix maps, kernel sets, the estimate rule, measurement
// with the performance counter, and the processor identification.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "korva_internal.h"

namespace {

// Nanoseconds on a clock that is never set back; only the difference of two calls has a meaning.
// The seconds are widened to 64 bits before the product so that it cannot overflow a 32-bit
// time_t.
int64_t counter_ticks()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool aligned_to(const void *p, unsigned bytes)
{
    return reinterpret_cast<std::uintptr_t>(p) % bytes == 0;
}

// Stores the radices in execution order and sets npass. The fields l, m and kernel stay stale
// until korva_use_kset runs, so a map call must be followed by one before the plan is executed.
void write_radices(korva_plan_1d *plan, int first, int first_count, int second, int second_count)
{
    int i = 0;
    for (int c = 0; c < first_count; ++c) plan->pass[i++].radix = first;
    for (int c = 0; c < second_count; ++c) plan->pass[i++].radix = second;
    plan->npass = i;
}

// Numbers of radix-4 and radix-8 passes, with 2 * c4 + 3 * c8 = k so that the radices multiply to
// 2^k.
struct RadixCounts {
    int c4, c8;
};

// Mostly radix 4, one radix-8 pass when k is odd.
RadixCounts counts_448(int k)
{
    // For k = 7 this gives c8 = 1 and c4 = 2, that is 4 * 4 * 8 = 128. k = 1 would give c4 = -1,
    // so k must be at least 2.
    int c8 = k % 2;
    return {(k - 3 * c8) / 2, c8};
}

// Mostly radix 8, one or two radix-4 passes when k is not a multiple of 3.
RadixCounts counts_488(int k)
{
    // The smallest c4 that leaves k - 2 * c4 divisible by 3: k = 8 gives c4 = 1, c8 = 2 (4 * 8 * 8
    // = 256), and k = 10 gives c4 = 2, c8 = 2. Here too k = 1 would make a count negative.
    int c4 = (3 - k % 3) % 3;
    return {c4, (k - 2 * c4) / 3};
}

const korva_kernel_set *r4_set(const korva_kset &row, int sign)
{
    return sign == -1 ? row.r4_forward : row.r4_backward;
}

const korva_kernel_set *r8_set(const korva_kset &row, int sign)
{
    return sign == -1 ? row.r8_forward : row.r8_backward;
}

// Frees only the two structures, either of which may be null; pass, table and work must have been
// freed before, since their pointers are lost here.
void release(korva_plan *outer, korva_plan_1d *plan)
{
    std::free(plan);
    std::free(outer);
}

// The halving rounds down, so k is the floor of the logarithm and the shift then tests for
// exactness: 12 gives k = 3, 8 differs from 12, and the result is -1. Zero and negative n also
// give -1, and 1 gives 0.
int log2_exact(int32_t n)
{
    int k = 0;
    for (int64_t v = n; v > 1; v /= 2) ++k;
    return (n > 0 && (int64_t{1} << k) == n) ? k : -1;
}

// Ends with plan->table owned by the registry, or null on failure, which the caller has to test. A
// registered table of the same length and type replaces the plan's own buffer.
void set_tables_for_plan(korva_plan_1d *plan)
{
    korva_complex *shared = korva_table_alloc(plan->n, plan->table_type);
    if (shared != nullptr) {
        if (korva_state.verbose) std::printf("Using shared table.\n");
        korva_free(plan->table);
        plan->table = shared;
        return;
    }
    // Measurement may have left the table of another kernel set in this buffer, so it is filled
    // again for the chosen type.
    korva_table_types[plan->table_type].fill(plan);
    if (korva_table_add(plan->n, plan->table_type, plan->table) == nullptr) {
        // Without a registry node the table would never be released.
        korva_free(plan->table);
        plan->table = nullptr;
    }
}

} // namespace

extern "C" {

// plan->kset is an index into this list, and scans stop at the null name, which must stay last.
korva_kset korva_kset_list[] = {
    {0, "normal", 0, 1, &korva_r4_f, &korva_r8_f, &korva_r4_b, &korva_r8_b},
    {1, "FMA", 0, 1, &korva_r4_fma_f, &korva_r8_fma_f, &korva_r4_fma_b, &korva_r8_fma_b},
    {-1, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr},
};

// Indexed by plan->map; the measurement tries the maps in this order.
const korva_radix_map korva_map_list[4] = {korva_map448, korva_map844, korva_map488, korva_map884};

int korva_map448(korva_plan_1d *plan, int k)
{
    RadixCounts c = counts_448(k);
    write_radices(plan, 4, c.c4, 8, c.c8);
    return 0;
}

int korva_map844(korva_plan_1d *plan, int k)
{
    RadixCounts c = counts_448(k);
    write_radices(plan, 8, c.c8, 4, c.c4);
    // With only one radix present the order would equal that of korva_map448, so -1 keeps the same
    // plan from being timed twice. The pass list has been overwritten even then.
    return (c.c8 != 0 && c.c4 != 0) ? 0 : -1;
}

int korva_map488(korva_plan_1d *plan, int k)
{
    RadixCounts c = counts_488(k);
    write_radices(plan, 4, c.c4, 8, c.c8);
    return 0;
}

int korva_map884(korva_plan_1d *plan, int k)
{
    RadixCounts c = counts_488(k);
    write_radices(plan, 8, c.c8, 4, c.c4);
    return (c.c8 != 0 && c.c4 != 0) ? 0 : -1;
}

// Derives each pass from the radices before it: l is their product, and l * radix * m = n holds
// throughout. For n = 128 with radices 4, 4, 8, l runs 1, 4, 16 and m runs 32, 8, 1, which selects
// slots 1, 4 and 2.
void korva_use_kset(korva_plan_1d *plan, const korva_kernel_set *r4, const korva_kernel_set *r8)
{
    int32_t l = 1;
    for (int i = 0; i < plan->npass; ++i) {
        korva_pass &p = plan->pass[i];
        const korva_kernel_set *set = p.radix == 4 ? r4 : r8;
        p.l = l;
        p.m = plan->n / (l * p.radix);
        // Slot 0 takes the remaining lengths, such as m = 2 and m = 16.
        int slot = p.m > 16 ? 1 : p.m == 1 ? 2 : p.m == 4 ? 3 : p.m == 8 ? 4 : 0;
        p.kernel = set->slot[slot];
        l *= p.radix;
    }
}

// A negative counter means that nothing has been timed yet, so the next run becomes the best
// whatever it takes.
void korva_counter_clear(void)
{
    korva_state.counter = -1;
}

void korva_counter_start(void)
{
    korva_state.last = counter_ticks();
}

// Returns 1 only for a strictly shorter time, so on a tie the earlier candidate stays selected.
int korva_counter_end(void)
{
    int64_t d = counter_ticks() - korva_state.last;
    if (korva_state.counter < 0 || d < korva_state.counter) {
        korva_state.counter = d;
        return 1;
    }
    return 0;
}

void korva_x86_cpuid(uint32_t leaf, uint32_t regs[4])
{
    // __get_cpuid writes nothing for an unsupported leaf, so these zeros then read as no features
    // present.
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
#if defined(__x86_64__) || defined(__i386__)
    __get_cpuid(leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
#else
    (void)leaf;
#endif
}

void korva_check_cpu(void)
{
    uint32_t r0[4], r1[4];
    korva_x86_cpuid(0, r0);
    korva_x86_cpuid(1, r1);
    char vendor[13];
    // Leaf 0 returns the vendor name in the order EBX, EDX, ECX, hence registers 1, 3, 2.
    std::memcpy(vendor, &r0[1], 4);
    std::memcpy(vendor + 4, &r0[3], 4);
    std::memcpy(vendor + 8, &r0[2], 4);
    vendor[12] = '\0';
    int cpu = vendor[0] == 'G' ? 1 : 2;
    // Leaf 1 reports MMX, SSE and SSE2 in EDX bits 23, 25 and 26, and SSE3 in ECX bit 0.
    if (r1[3] & (1u << 23)) cpu |= 0x10;
    if (r1[3] & (1u << 25)) cpu |= 0x20;
    if (r1[3] & (1u << 26)) cpu |= 0x40;
    if (r1[2] & 1u) cpu |= 0x80;
    korva_state.cpu = cpu;
}

// Chooses without running a transform: the set is found by name, and map 0 is one that never
// refuses a length.
void korva_plan_dft_1d_estimate(korva_plan_1d *plan)
{
    if (korva_state.cpu < 0) korva_check_cpu();
    for (int round = 0; round < 2; ++round) {
        for (plan->kset = 0; korva_kset_list[plan->kset].name != nullptr; ++plan->kset) {
            if (std::strcmp(korva_kset_list[plan->kset].name, "FMA") == 0) {
                plan->table_type = korva_kset_list[plan->kset].table_type;
                plan->map = 0;
                return;
            }
        }
    }
    std::printf("Internal Error in korva_plan_dft_1d_estimate()\n");
    plan->kset = 0;
    plan->table_type = korva_kset_list[0].table_type;
    plan->map = 0;
}

// Times the usable kernel sets under each map that accepts the length and records the fastest. The
// transforms run on the caller's own arrays, so planning this way overwrites data.
void korva_plan_dft_1d_measure(korva_plan_1d *plan)
{
    korva_counter_clear();
    if (korva_state.cpu < 0) korva_check_cpu();
    int32_t available = korva_state.cpu;
    // Alignment is treated as one more processor feature, so the mask test below also drops sets
    // that need aligned arrays.
    if (!(plan->flags & KORVA_UNALIGNED)) available |= KORVA_NEEDS_ALIGNED;
    int built_type = -1;
    for (int row = 0; korva_kset_list[row].name != nullptr; ++row) {
        const korva_kset &set = korva_kset_list[row];
        if (!set.enabled) continue;
        if ((plan->flags & KORVA_NO_SSE2) && (set.cpu_mask & (0x40 | 0x80))) continue;
        if ((available & set.cpu_mask) != set.cpu_mask) continue;
        // Rows of equal table type that follow each other share one fill.
        if (set.table_type != built_type) {
            korva_table_types[set.table_type].fill(plan);
            built_type = set.table_type;
        }
        if (korva_state.verbose)
            std::printf("%16s [table=%ld,code=%ld]\t", set.name, static_cast<long>(set.table_type),
                        static_cast<long>(row));
        for (int map = 0; map < 4; ++map) {
            if (korva_map_list[map](plan, plan->log2n) != 0) continue;
            korva_use_kset(plan, r4_set(set, plan->sign), r8_set(set, plan->sign));
            // An untimed run first, so that the timed one finds code, table and arrays already in
            // the caches.
            plan->executor(plan, plan->in, plan->out);
            korva_counter_start();
            plan->executor(plan, plan->in, plan->out);
            if (korva_counter_end()) {
                plan->map = map;
                plan->table_type = set.table_type;
                plan->kset = row;
            }
        }
        if (korva_state.verbose) std::printf("\n");
    }
}

korva_plan *korva_plan_dft_1d(int32_t n, korva_complex *in, korva_complex *out, int sign,
                              uint32_t flags)
{
    korva_state.verbose = flags & KORVA_VERBOSE;
    if (korva_state.verbose)
        std::printf("Planning %ld-point %s transform....\n", static_cast<long>(n),
                    sign == -1 ? "forward" : "backward");

    auto *outer = static_cast<korva_plan *>(std::calloc(1, sizeof(korva_plan)));
    auto *plan = static_cast<korva_plan_1d *>(std::calloc(1, sizeof(korva_plan_1d)));
    if (outer == nullptr || plan == nullptr) {
        release(outer, plan);
        return nullptr;
    }
    outer->nx = n;
    outer->plan_x = plan;
    plan->in = in;
    plan->out = out;
    plan->n = n;
    plan->flags = flags;
    plan->sign = sign;
    plan->executor = ((flags & KORVA_INPLACE) || in == out) ? korva_execute_inplace_dft_1d
                                                            : korva_execute_dft_1d;

    // Recorded in the plan's flags, not the local copy, because the measurement reads them there.
    if (!aligned_to(in, 16) || !aligned_to(out, 16)) {
        plan->flags |= KORVA_UNALIGNED;
        if (!aligned_to(in, 8) || !aligned_to(out, 8))
            std::printf("Warning: input/output array should be aligned \n"
                        "to at least 8byte boundary.\n");
    }

    int k = log2_exact(n);
    if (k < 0) {
        std::printf("n=%ld: not supported.\n", static_cast<long>(n));
        release(outer, plan);
        return nullptr;
    }
    plan->log2n = k;
    // Lengths 1 and 2 need no passes, table or work buffer; those pointers stay null from calloc.
    if (k <= 1) return outer;

    // k entries are more than enough, as each pass uses up two or three of the k factors of 2.
    plan->pass = static_cast<korva_pass *>(std::calloc(k, sizeof(korva_pass)));
    plan->table = static_cast<korva_complex *>(korva_malloc(sizeof(korva_complex) * n));
    if ((flags & KORVA_PRESERVE_INPUT) || in == out) plan->work = korva_work_alloc(n);
    bool work_missing = ((flags & KORVA_PRESERVE_INPUT) || in == out) && plan->work == nullptr;
    if (plan->pass == nullptr || plan->table == nullptr || work_missing) {
        korva_free(plan->work);
        korva_free(plan->table);
        std::free(plan->pass);
        release(outer, plan);
        return nullptr;
    }

    if (flags & KORVA_ESTIMATE)
        korva_plan_dft_1d_estimate(plan);
    else
        korva_plan_dft_1d_measure(plan);
    const korva_kset &chosen = korva_kset_list[plan->kset];
    if (korva_state.verbose)
        std::printf("%s (map %ld) is selected\n", chosen.name, static_cast<long>(plan->map));

    set_tables_for_plan(plan);
    if (plan->table == nullptr) {
        korva_free(plan->work);
        std::free(plan->pass);
        release(outer, plan);
        return nullptr;
    }
    // The measurement leaves the radices and kernels of the last map it tried, so the winner's are
    // written again.
    korva_map_list[plan->map](plan, k);
    korva_use_kset(plan, r4_set(chosen, sign), r8_set(chosen, sign));
    return outer;
}

} // extern "C"
