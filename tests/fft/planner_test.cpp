// The 1-D planner: radix maps, the estimate rule, measurement, refused
// lengths, alignment and the planning trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fft_reference.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// The length is 2 to the power k. A radix-4 pass uses up two of the k bits and a radix-8 pass
// three.
struct MapCase {
    int k;
    const char *sequence[4]; // per map; null when refused
};

// The radices a map writes, as "4-8".
std::string radices(const korva_plan_1d &plan)
{
    // The radices multiply to the length: "4-8" is 32, which is k = 5.
    std::string s;
    for (int i = 0; i < plan.npass; ++i) {
        if (i > 0) s += '-';
        s += std::to_string(plan.pass[i].radix);
    }
    return s;
}

TEST(Planner, RadixMapsSplitTheLengthIntoPasses)
{
    // In these rows map 1 is map 0 reversed and map 3 is map 2 reversed. Null stands where
    // reversing changes nothing: for k = 9, map 2 gives 8-8-8, so map 3 refuses, while map 0 gives
    // 4-4-4-8 and map 1 gives 8-4-4-4.
    const MapCase cases[] = {
        {2, {"4", nullptr, "4", nullptr}},
        {3, {"8", nullptr, "8", nullptr}},
        {4, {"4-4", nullptr, "4-4", nullptr}},
        {5, {"4-8", "8-4", "4-8", "8-4"}},
        {6, {"4-4-4", nullptr, "8-8", nullptr}},
        {7, {"4-4-8", "8-4-4", "4-4-8", "8-4-4"}},
        {8, {"4-4-4-4", nullptr, "4-8-8", "8-8-4"}},
        {9, {"4-4-4-8", "8-4-4-4", "8-8-8", nullptr}},
        {10, {"4-4-4-4-4", nullptr, "4-4-8-8", "8-8-4-4"}},
        {12, {"4-4-4-4-4-4", nullptr, "8-8-8-8", nullptr}},
    };
    for (const MapCase &c : cases) {
        // k entries are more than enough, as each pass uses at least two bits. The vector owns
        // them, so this plan must not go to korva_destroy_plan.
        std::vector<korva_pass> passes(c.k);
        korva_plan_1d plan{};
        plan.pass = passes.data();
        for (int map = 0; map < 4; ++map) {
            SCOPED_TRACE("k = " + std::to_string(c.k) + ", map " + std::to_string(map));
            int result = korva_map_list[map](&plan, c.k);
            EXPECT_EQ(result, c.sequence[map] ? 0 : -1);
            // One plan serves the four maps in turn, so after a refusal its passes may still be
            // those of an earlier map. They are compared only when the map accepted the length.
            if (c.sequence[map]) {
                EXPECT_EQ(radices(plan), c.sequence[map]);
            }
        }
    }
}

TEST(Planner, EstimateAt32ChoosesTheMultiplyAddSetAndMap0)
{
    Signal in(32), out(32);
    korva_plan *plan = korva_plan_dft_1d(32, as_korva(in), as_korva(out), -1, KORVA_ESTIMATE);
    ASSERT_NE(plan, nullptr);
    const korva_plan_1d &p = *plan->plan_x;
    EXPECT_STREQ(korva_kset_list[p.kset].name, "FMA");
    EXPECT_EQ(p.kset, 1);
    EXPECT_EQ(p.table_type, 1);
    EXPECT_EQ(p.map, 0);
    // In each pass radix * m * l equals the length, where l is the product of the radices before
    // it and m of those after it. For 4-8 the first pass has 4 * 8 * 1 = 32 and the second 8 * 1 *
    // 4 = 32.
    ASSERT_EQ(p.npass, 2);
    EXPECT_EQ(p.pass[0].radix, 4);
    EXPECT_EQ(p.pass[0].m, 8);
    EXPECT_EQ(p.pass[0].l, 1);
    // The kernel depends on the radix, on m and on the sign: m = 8 takes the _o slot here and m =
    // 1 the _u1 slot, in the _f variant used for sign -1.
    EXPECT_EQ(p.pass[0].kernel, korva_r4_fma_o_f);
    EXPECT_EQ(p.pass[1].radix, 8);
    EXPECT_EQ(p.pass[1].m, 1);
    EXPECT_EQ(p.pass[1].l, 4);
    EXPECT_EQ(p.pass[1].kernel, korva_r8_fma_u1_f);
    korva_destroy_plan(plan);
}

TEST(Planner, KernelSlotsFollowM)
{
    // n = 4096, map 0: six radix-4 passes with m = 1024, 256, 64, 16, 4, 1.
    Signal in(4096), out(4096);
    korva_plan *plan = korva_plan_dft_1d(4096, as_korva(in), as_korva(out), 1, KORVA_ESTIMATE);
    // Large m share one kernel, while 16, 4 and 1 each get their own. Sign 1 selects the _b
    // variants.
    const korva_kernel expected[] = {korva_r4_fma_o_b, korva_r4_fma_o_b,  korva_r4_fma_o_b,
                                     korva_r4_fma_n_b, korva_r4_fma_u4_b, korva_r4_fma_u1_b};
    ASSERT_EQ(plan->plan_x->npass, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(plan->plan_x->pass[i].kernel, expected[i]) << "pass " << i;
    korva_destroy_plan(plan);
}

TEST(Planner, RefusesLengthsThatAreNotPowersOfTwo)
{
    // 12 is a multiple of 4 but no power of two. 0 needs care because a plain n & (n - 1) test
    // would let it through.
    for (int32_t n : {0, 3, 6, 12, -4, -1}) {
        Signal in(16), out(16);
        CaptureStdout();
        korva_plan *plan = korva_plan_dft_1d(n, as_korva(in), as_korva(out), -1, 0);
        EXPECT_EQ(GetCapturedStdout(), "n=" + std::to_string(n) + ": not supported.\n");
        EXPECT_EQ(plan, nullptr);
    }
}

TEST(Planner, MeasuringLength4TimesBothSetsWithMaps0And2)
{
    Signal in(4), out(4);
    CaptureStdout();
    korva_plan *plan = korva_plan_dft_1d(4, as_korva(in), as_korva(out), -1, KORVA_VERBOSE);
    const std::string trace = GetCapturedStdout();
    ASSERT_NE(plan, nullptr);
    // Length 4 is k = 2, where maps 1 and 3 are refused. Everything after this opening depends on
    // timings, so only the prefix is compared exactly.
    const std::string start = "Planning 4-point forward transform....\n"
                              "          normal [table=0,code=0]\t\n"
                              "             FMA [table=1,code=1]\t\n";
    EXPECT_EQ(trace.substr(0, start.size()), start);
    const korva_plan_1d &p = *plan->plan_x;
    // Either map may win the timing. The test instead requires that the trace names the same
    // kernel set and map that the plan ends up with.
    EXPECT_TRUE(p.map == 0 || p.map == 2);
    EXPECT_NE(trace.find(std::string(korva_kset_list[p.kset].name) + " (map " +
                         std::to_string(p.map) + ") is selected\n"),
              std::string::npos);
    korva_destroy_plan(plan);
}

TEST(Planner, MeasurementNeverPicksARefusedMap)
{
    // 64 and 4096 are k = 6 and k = 12, lengths for which the radix table above has maps 1 and 3
    // refused. Planning with flags 0 must skip them whatever the timings are.
    for (int32_t n : {64, 4096}) {
        Signal in(n), out(n);
        korva_plan *plan = korva_plan_dft_1d(n, as_korva(in), as_korva(out), 1, 0);
        EXPECT_TRUE(plan->plan_x->map == 0 || plan->plan_x->map == 2) << n;
        korva_destroy_plan(plan);
    }
}

TEST(Planner, BackwardTraceNamesTheDirection)
{
    Signal in(8), out(8);
    CaptureStdout();
    korva_plan *plan =
        korva_plan_dft_1d(8, as_korva(in), as_korva(out), 1, KORVA_VERBOSE | KORVA_ESTIMATE);
    const std::string trace = GetCapturedStdout();
    // rfind with position 0 tests for a prefix. An estimated plan times no candidates, so the
    // selection follows the heading directly.
    EXPECT_EQ(trace.rfind("Planning 8-point backward transform....\nFMA (map 0) is selected\n", 0),
              0u)
        << trace;
    korva_destroy_plan(plan);
}

struct AlignmentCase {
    // Distance in bytes from a 16-byte boundary. An offset of 8 sets the flag silently; an offset
    // of 4 also prints the warning.
    long offset_bytes;
    bool unaligned;
    bool warning;
};

TEST(Planner, UnalignedArraysSetTheFlag)
{
    const AlignmentCase cases[] = {{0, false, false}, {8, true, false}, {4, true, true}};
    // Room for 64 elements of 16 bytes, plus 64 spare bytes for rounding the base up (at most 15)
    // and for the offset (at most 8).
    std::vector<char> bytes(16 * 64 + 64);
    // Rounds up to a 16-byte boundary: an address that is 5 mod 16 moves by 11. The outer % 16
    // keeps an aligned address where it is instead of moving it by 16.
    char *base = bytes.data() + (16 - reinterpret_cast<uintptr_t>(bytes.data()) % 16) % 16;
    Signal out(64);
    const std::string warning =
        "Warning: input/output array should be aligned \nto at least 8byte boundary.\n";
    for (const AlignmentCase &c : cases) {
        SCOPED_TRACE(c.offset_bytes);
        auto *in = reinterpret_cast<korva_complex *>(base + c.offset_bytes);
        CaptureStdout();
        korva_plan *plan = korva_plan_dft_1d(64, in, as_korva(out), -1, KORVA_ESTIMATE);
        EXPECT_EQ(GetCapturedStdout(), c.warning ? warning : "");
        EXPECT_EQ((plan->plan_x->flags & KORVA_UNALIGNED) != 0, c.unaligned);
        korva_destroy_plan(plan);
    }
}

TEST(Planner, ProcessorIdentificationFillsTheFeatureWord)
{
    korva_check_cpu();
    EXPECT_GE(korva_state.cpu, 0);
    // The two low bits hold 1 or 2 once the check has run, not 0 or 3.
    EXPECT_TRUE((korva_state.cpu & 3) == 1 || (korva_state.cpu & 3) == 2);
#if defined(__x86_64__)
    EXPECT_TRUE(korva_state.cpu & 0x40) << "every x86-64 processor has SSE2";
#endif
}

TEST(Planner, CounterReportsOnlyStrictImprovements)
{
    // After a clear, the first run counts as an improvement, whatever it takes. The best count is
    // then kept in korva_state.counter, and a later run must be strictly lower for
    // korva_counter_end to return 1.
    korva_counter_clear();
    korva_counter_start();
    EXPECT_EQ(korva_counter_end(), 1);
    korva_state.counter = 0; // nothing can beat a run of no ticks
    korva_counter_start();
    EXPECT_EQ(korva_counter_end(), 0);
}

} // namespace
