// What a pass kernel's entry hands to its loop, and the list of the loops.
#ifndef KORVA_PASS_ARGS_H
#define KORVA_PASS_ARGS_H

namespace korva {

// Pointers count in doubles: in[t] = src + t m, out[s] = dst + s l m (complex
// offsets), tq = the scaled last quarter of a multiply-add table.
struct PassArgs {
    const double *in[8];
    double *out[8];
    const double *table;
    const double *tq;
    long m, l;
};

} // namespace korva

// X(radix, loop name) for each of the 28 pass loops.
// clang-format off
#define KORVA_PASS_LOOPS(X)                                                                  \
    X(4, r4_n_f) X(4, r4_n_b) X(4, r4_o_f) X(4, r4_o_b) X(4, r4_u1_f) X(4, r4_u1_b)          \
    X(4, r4_u4_f) X(4, r4_u4_b) X(4, r4_fma_n_f) X(4, r4_fma_n_b) X(4, r4_fma_o_f)           \
    X(4, r4_fma_o_b) X(4, r4_fma_u1_f) X(4, r4_fma_u1_b) X(4, r4_fma_u4_f) X(4, r4_fma_u4_b) \
    X(8, r8_n_f) X(8, r8_n_b) X(8, r8_o_f) X(8, r8_o_b) X(8, r8_u1_f) X(8, r8_u1_b)          \
    X(8, r8_fma_n_f) X(8, r8_fma_n_b) X(8, r8_fma_o_f) X(8, r8_fma_o_b) X(8, r8_fma_u1_f)    \
    X(8, r8_fma_u1_b)
// clang-format on

#define KORVA_DECLARE_LOOP(radix, name)                                                            \
    void name(const korva::PassArgs &a);                                                           \
    void name##_batch(const korva::PassArgs &a, long count, long stride);

// The pass loops of each build: the generic one always, the AVX2 and
// AVX-512 ones where the engine is built for x86-64 (chosen at run time).
namespace korva_generic {
KORVA_PASS_LOOPS(KORVA_DECLARE_LOOP)
}
#ifdef KORVA_HAVE_AVX2
namespace korva_avx2 {
KORVA_PASS_LOOPS(KORVA_DECLARE_LOOP)
}
#endif
#ifdef KORVA_HAVE_AVX512
namespace korva_avx512 {
KORVA_PASS_LOOPS(KORVA_DECLARE_LOOP)
}
#endif

#endif
