// The 28 pass kernels and the eight kernel sets. Each kernel is a thin entry:
// it computes the pass's input and output pointers and calls its loop, built
// for the best instruction set the processor offers.
#include "korva_internal.h"
#include "korva_pass_args.h"

using korva::PassArgs;

namespace {

// Requires FMA along with AVX2, since a processor may offer one without the other and loops built
// with FMA use fused multiply-add instructions. Without the AVX2 build it is plainly false.
bool detect_avx2()
{
#ifdef KORVA_HAVE_AVX2
    // The checks run from static initializers, possibly before the runtime has filled in its
    // processor data, so that data is set up explicitly first.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

bool detect_avx512()
{
#ifdef KORVA_HAVE_AVX512
    __builtin_cpu_init();
    return detect_avx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

// Set once during dynamic initialization. A kernel called from another unit's earlier static
// initializer still sees false and takes the generic loop.
const bool kUseAvx2 = detect_avx2();
const bool kUseAvx512 = detect_avx512();

// With R = 4, m = 4, l = 16, the inputs start 4 complex values apart, the outputs 64 apart, and tq
// is entry 192, three quarters into 4 * 64 = 256. Radix 8 reaches the same fraction with 6 of its
// 8 parts.
template <int R>
PassArgs pass_args(korva_complex *src, korva_complex *dst, korva_complex *table, int32_t m,
                   int32_t l)
{
    PassArgs a; // slots past R stay unset: the radix-R loop never reads them
    for (int t = 0; t < R; ++t) {
        // Widening t first makes the whole product a long, so large passes do not overflow
        // int32_t.
        a.in[t] = src[static_cast<long>(t) * m];
        a.out[t] = dst[static_cast<long>(t) * l * m];
    }
    a.table = table[0];
    // Computed for normal tables too, though only the multiply-add loops read through it.
    a.tq = table[static_cast<long>(R == 4 ? 3 : 6) * l * m];
    a.m = m;
    a.l = l;
    return a;
}

} // namespace

#if defined(KORVA_HAVE_AVX512)
// args arrives with its own parentheses, so one macro serves both the single and the batch
// signatures. The widest set is tested first.
#define KORVA_LOOP_CALL(name, args)                                                                \
    (kUseAvx512 ? korva_avx512::name args                                                          \
     : kUseAvx2 ? korva_avx2::name args                                                            \
                : korva_generic::name args)
#elif defined(KORVA_HAVE_AVX2)
#define KORVA_LOOP_CALL(name, args) (kUseAvx2 ? korva_avx2::name args : korva_generic::name args)
#else
#define KORVA_LOOP_CALL(name, args) korva_generic::name args
#endif

// The batch entry computes pointers for the first array only; the loop adds c * stride to reach
// array c.
#define KORVA_DEFINE_KERNEL(radix, name)                                                           \
    static void kern_##name(const PassArgs &a)                                                     \
    {                                                                                              \
        KORVA_LOOP_CALL(name, (a));                                                                \
    }                                                                                              \
    extern "C" void korva_##name(korva_complex *src, korva_complex *dst, korva_complex *table,     \
                                 int32_t m, int32_t l)                                             \
    {                                                                                              \
        kern_##name(pass_args<radix>(src, dst, table, m, l));                                      \
    }                                                                                              \
    static void batch_##name(korva_complex *src, korva_complex *dst, korva_complex *table,         \
                             int32_t m, int32_t l, long count, long stride)                        \
    {                                                                                              \
        const PassArgs a = pass_args<radix>(src, dst, table, m, l);                                \
        KORVA_LOOP_CALL(name##_batch, (a, count, stride));                                         \
    }

KORVA_PASS_LOOPS(KORVA_DEFINE_KERNEL)

namespace {

using Batch = void (*)(korva_complex *, korva_complex *, korva_complex *, int32_t, int32_t, long,
                       long);

// Pairs a public kernel with its batch form, so callers holding only the function pointer can
// still be batched.
struct BatchRow {
    korva_kernel kernel;
    Batch batch;
};

#define KORVA_BATCH_ROW(radix, name) {korva_##name, batch_##name},
const BatchRow kBatches[] = {KORVA_PASS_LOOPS(KORVA_BATCH_ROW)};
#undef KORVA_BATCH_ROW

} // namespace

// A listed kernel shares each group's twiddles across all arrays before moving to the next group;
// the fallback finishes one array before starting another. A count of zero writes nothing either
// way.
extern "C" void korva_kernel_batch(korva_kernel kernel, korva_complex *src, korva_complex *dst,
                                   korva_complex *table, int32_t m, int32_t l, int32_t count,
                                   int32_t stride)
{
    for (const BatchRow &row : kBatches)
        if (row.kernel == kernel) {
            row.batch(src, dst, table, m, l, count, stride);
            return;
        }
    // For a kernel outside the table. Stride counts complex values: stride 5 and count 3 start at
    // 0, 5 and 10.
    for (long c = 0; c < count; ++c) kernel(src + c * stride, dst + c * stride, table, m, l);
}

extern "C" {

// Slots are positional: n, o, u1, u4, then o again. The u1 kernel is valid only for m = 1 and u4
// only for m = 4, while n and o accept any m.
const korva_kernel_set korva_r4_f = {
    {korva_r4_n_f, korva_r4_o_f, korva_r4_u1_f, korva_r4_u4_f, korva_r4_o_f}};
const korva_kernel_set korva_r4_b = {
    {korva_r4_n_b, korva_r4_o_b, korva_r4_u1_b, korva_r4_u4_b, korva_r4_o_b}};
// Radix 8 has no u4 loop, so o fills that slot; it handles m = 4 like any other even m.
const korva_kernel_set korva_r8_f = {
    {korva_r8_n_f, korva_r8_o_f, korva_r8_u1_f, korva_r8_o_f, korva_r8_o_f}};
const korva_kernel_set korva_r8_b = {
    {korva_r8_n_b, korva_r8_o_b, korva_r8_u1_b, korva_r8_o_b, korva_r8_o_b}};
// These kernels read cotangent and sine entries, so they need a multiply-add table; a cosine and
// sine table would give wrong results.
const korva_kernel_set korva_r4_fma_f = {
    {korva_r4_fma_n_f, korva_r4_fma_o_f, korva_r4_fma_u1_f, korva_r4_fma_u4_f, korva_r4_fma_o_f}};
const korva_kernel_set korva_r4_fma_b = {
    {korva_r4_fma_n_b, korva_r4_fma_o_b, korva_r4_fma_u1_b, korva_r4_fma_u4_b, korva_r4_fma_o_b}};
const korva_kernel_set korva_r8_fma_f = {
    {korva_r8_fma_n_f, korva_r8_fma_o_f, korva_r8_fma_u1_f, korva_r8_fma_o_f, korva_r8_fma_o_f}};
const korva_kernel_set korva_r8_fma_b = {
    {korva_r8_fma_n_b, korva_r8_fma_o_b, korva_r8_fma_u1_b, korva_r8_fma_o_b, korva_r8_fma_o_b}};

} // extern "C"
