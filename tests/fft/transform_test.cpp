// 1-D transforms: every kernel set and radix map, both directions, against
// the direct transform; the two executors; round trips; the edge lengths.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "fft_reference.h"

namespace {

constexpr double kTolerance = 1e-13;

// Owns the plan and destroys it at the end of the scope, also when an ASSERT or continue leaves
// early. Copying is deleted because two owners would destroy the same plan twice.
struct Plan {
    korva_plan *p;
    explicit Plan(korva_plan *plan) : p(plan) {}
    ~Plan() { korva_destroy_plan(p); }
    Plan(const Plan &) = delete;
    Plan &operator=(const Plan &) = delete;
};

// Kernel-set row, radix map, sign.
class EveryCombination : public testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(EveryCombination, MatchesTheDirectTransformUpTo64K)
{
    const auto [row, map, sign] = GetParam();
    for (int k = 0; k <= 16; ++k) {
        const long n = 1L << k;
        SCOPED_TRACE("n = " + std::to_string(n));
        Signal x = random_signal(n, 100 + k), in = x, out(n), data = x;
        // Estimating saves the timing runs, whose choice would be replaced below anyway.
        // Preserving is what allows the check that in is still equal to x.
        Plan plan(korva_plan_dft_1d(n, as_korva(in), as_korva(out), sign,
                                    KORVA_ESTIMATE | KORVA_PRESERVE_INPUT));
        ASSERT_NE(plan.p, nullptr);
        // Lengths 1 and 2 have no twiddle table to match to a kernel set, so they run as planned
        // for every combination. From length 4 on, a false return moves on to the next length, as
        // for map 1 at n = 16.
        if (k >= 2 && !select_combination(plan.p->plan_x, row, map))
            continue; // the map refuses this length

        korva_execute_dft(plan.p, as_korva(in), as_korva(out));
        EXPECT_EQ(in, x) << "the input must be preserved";
        EXPECT_LT(dft_error(x, out, sign), kTolerance);

        // Calls the in-place executor directly on a second copy of the data. It is compared with
        // the out-of-place result, which has just been checked against the direct transform.
        korva_execute_inplace_dft_1d(plan.p->plan_x, as_korva(data), as_korva(data));
        EXPECT_LT(relative_difference(data, out), kTolerance) << "in place";
    }
}

std::string combination_name(const testing::TestParamInfo<std::tuple<int, int, int>> &info)
{
    const auto [row, map, sign] = info.param;
    // Gives names such as FMA_map2_backward. Both kernel-set names must stay free of characters
    // that gtest does not allow in a test name.
    return std::string(korva_kset_list[row].name) + "_map" + std::to_string(map) +
           (sign == -1 ? "_forward" : "_backward");
}

INSTANTIATE_TEST_SUITE_P(KernelSetsAndMaps, EveryCombination,
                         testing::Combine(testing::Values(0, 1), testing::Values(0, 1, 2, 3),
                                          testing::Values(-1, 1)),
                         combination_name);

TEST(Transform, MeasuredPlansMatchTheDirectTransform)
{
    for (long n : {4L, 8L, 32L, 128L, 512L, 2048L, 8192L}) {
        for (int sign : {-1, 1}) {
            SCOPED_TRACE("n = " + std::to_string(n) + ", sign " + std::to_string(sign));
            Signal x = random_signal(n, n), in = x, out(n);
            // Flags 0 make the planner time its candidates, so the combination that runs can
            // differ between machines and runs. The result must be right whichever wins.
            Plan plan(korva_plan_dft_1d(n, as_korva(in), as_korva(out), sign, 0));
            ASSERT_NE(plan.p, nullptr);
            in = x;
            korva_execute_dft(plan.p, as_korva(in), as_korva(out));
            EXPECT_LT(dft_error(x, out, sign), kTolerance);
        }
    }
}

TEST(Transform, BackwardAfterForwardGivesNTimesTheInput)
{
    for (long n : {1L, 2L, 4L, 16L, 64L, 256L, 1024L, 4096L, 65536L}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        Signal x = random_signal(n, 7 * n), in = x, mid(n), back(n);
        // Both plans are made before either runs, with mid as the output of one and the input of
        // the other. Since in is not filled again, the test also needs planning with
        // KORVA_PRESERVE_INPUT to leave it intact.
        Plan forward(korva_plan_dft_1d(n, as_korva(in), as_korva(mid), -1, KORVA_PRESERVE_INPUT));
        Plan backward(korva_plan_dft_1d(n, as_korva(mid), as_korva(back), 1, KORVA_PRESERVE_INPUT));
        ASSERT_NE(forward.p, nullptr);
        ASSERT_NE(backward.p, nullptr);
        korva_execute_dft(forward.p, as_korva(in), as_korva(mid));
        korva_execute_dft(backward.p, as_korva(mid), as_korva(back));
        Signal scaled = x;
        // Neither direction divides by n, so at n = 4 each element comes back four times as large.
        for (Complex &c : scaled) c *= static_cast<double>(n);
        EXPECT_LT(relative_difference(back, scaled), kTolerance);
    }
}

TEST(Transform, UnitImpulseGivesTheRootsOfUnity)
{
    const long n = 64;
    for (int sign : {-1, 1}) {
        Signal in(n), out(n);
        Plan plan(korva_plan_dft_1d(n, as_korva(in), as_korva(out), sign, KORVA_ESTIMATE));
        // The impulse is written only after planning, so it is there when the plan runs whatever
        // planning did to the array.
        in.assign(n, 0);
        in[1] = 1;
        korva_execute_dft(plan.p, as_korva(in), as_korva(out));
        // An impulse at index 1 gives exp(sign 2 pi i f / 64): for sign -1 and f = 16 that is -i.
        // The product is a double before the division by n, so f / n is not cut to zero.
        for (long f = 0; f < n; ++f)
            EXPECT_LT(std::abs(out[f] - std::polar(1.0, sign * 2 * M_PI * f / n)), 1e-15);
    }
}

TEST(Transform, LengthsOneAndTwo)
{
    for (int sign : {-1, 1}) {
        Signal one{Complex(3, -2)}, out1(1);
        Plan p1(korva_plan_dft_1d(1, as_korva(one), as_korva(out1), sign, 0));
        ASSERT_NE(p1.p, nullptr);
        // A single point is its own transform, so the plan has neither a table nor passes, and
        // execution must still copy the element across.
        EXPECT_EQ(p1.p->plan_x->table, nullptr);
        EXPECT_EQ(p1.p->plan_x->pass, nullptr);
        korva_execute_dft(p1.p, as_korva(one), as_korva(out1));
        EXPECT_EQ(out1[0], Complex(3, -2));

        Signal two{Complex(1, 2), Complex(5, -1)}, out2(2);
        Plan p2(korva_plan_dft_1d(2, as_korva(two), as_korva(out2), sign, 0));
        ASSERT_NE(p2.p, nullptr);
        EXPECT_EQ(p2.p->plan_x->table, nullptr);
        korva_execute_dft(p2.p, as_korva(two), as_korva(out2));
        // The two outputs are the sum and the difference: (1+2i) + (5-i) = 6+i and (1+2i) - (5-i)
        // = -4+3i. The only root involved is -1, so both signs agree, and small integers make
        // exact comparison possible.
        EXPECT_EQ(out2[0], Complex(6, 1));
        EXPECT_EQ(out2[1], Complex(-4, 3));
        // Uses two as input once more, which works because the out-of-place run before it left the
        // array unchanged.
        korva_execute_inplace_dft_1d(p2.p->plan_x, as_korva(two), as_korva(two));
        EXPECT_EQ(two, out2);
    }
}

// Whether the out-of-place executor leaves its input alone.
struct InputCase {
    long n;
    uint32_t flags;
    bool preserved;
};

TEST(Transform, InputIsPreservedOrOverwrittenAsPlanned)
{
    // Without the flag, the single-pass lengths 4 and 8 keep their input, and from 16 (4-4) on it
    // is overwritten. The false rows demand a change, so an executor that began to preserve its
    // input there would fail as well.
    const InputCase cases[] = {
        {64, KORVA_PRESERVE_INPUT, true},  // three passes
        {256, KORVA_PRESERVE_INPUT, true}, // four passes
        {4, 0, true},                      // one pass
        {8, 0, true},
        {16, 0, false},
        {64, 0, false},
        {256, 0, false},
    };
    for (const InputCase &c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + ", flags " + std::to_string(c.flags));
        Signal x = random_signal(c.n, 3), in = x, out(c.n);
        Plan plan(
            korva_plan_dft_1d(c.n, as_korva(in), as_korva(out), -1, c.flags | KORVA_ESTIMATE));
        // in is not filled again after planning, so this also relies on an estimated plan not
        // touching the arrays.
        korva_execute_dft(plan.p, as_korva(in), as_korva(out));
        EXPECT_EQ(in == x, c.preserved);
        EXPECT_LT(dft_error(x, out, -1), kTolerance);
    }
}

TEST(Transform, InPlacePlansPutTheResultInTheFirstArray)
{
    for (long n : {4L, 32L, 64L, 1024L}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        Signal x = random_signal(n, 11), data = x, scratch(n);
        // One array for both: the plan keeps a work buffer.
        Plan same(korva_plan_dft_1d(n, as_korva(data), as_korva(data), -1, 0));
        // With one array there is no separate output to hold intermediate results, so the plan
        // must bring its own buffer.
        ASSERT_NE(same.p->plan_x->work, nullptr);
        EXPECT_EQ(same.p->plan_x->executor, korva_execute_inplace_dft_1d);
        data = x;
        korva_execute_dft(same.p, as_korva(data), as_korva(data));
        EXPECT_LT(dft_error(x, data, -1), kTolerance);

        // KORVA_INPLACE with a separate scratch array.
        Plan flagged(korva_plan_dft_1d(n, as_korva(data), as_korva(scratch), 1, KORVA_INPLACE));
        EXPECT_EQ(flagged.p->plan_x->executor, korva_execute_inplace_dft_1d);
        data = x;
        korva_execute_dft(flagged.p, as_korva(data), as_korva(scratch));
        // The result is read from data although scratch was passed as the output: under
        // KORVA_INPLACE the second array is not where the answer goes.
        EXPECT_LT(dft_error(x, data, 1), kTolerance);
    }
}

// A plan made for two arrays has no work buffer; running it in place, or
// with one array for both, must still give the transform.
TEST(Transform, PlanWithoutWorkBufferRunsInPlace)
{
    for (long n : {16L, 64L, 512L}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        Signal x = random_signal(n, 5), in = x, out(n);
        Plan plan(korva_plan_dft_1d(n, as_korva(in), as_korva(out), -1, KORVA_ESTIMATE));
        // Confirms the precondition of the test: with a work buffer present, the runs below would
        // not cover the case.
        ASSERT_EQ(plan.p->plan_x->work, nullptr);
        Signal data = x;
        korva_execute_inplace_dft_1d(plan.p->plan_x, as_korva(data), as_korva(data));
        EXPECT_LT(dft_error(x, data, -1), kTolerance);
        data = x;
        // Goes through the general entry point with one array passed twice, although the plan was
        // made for two. The call above reached the in-place executor directly.
        korva_execute_dft(plan.p, as_korva(data), as_korva(data));
        EXPECT_LT(dft_error(x, data, -1), kTolerance);
    }
}

// The kernels load with unaligned moves: a plan made on aligned arrays gives
// the same answer on arrays that are only 8-byte aligned.
TEST(Transform, ResultsDoNotDependOnAlignment)
{
    const long n = 256;
    Signal x = random_signal(n, 9), in = x, out(n);
    Plan plan(korva_plan_dft_1d(n, as_korva(in), as_korva(out), -1, KORVA_PRESERVE_INPUT));
    korva_execute_dft(plan.p, as_korva(in), as_korva(out));
    // One extra double lets the data start at index 1, which moves it by 8 bytes, half an element.
    std::vector<double> shifted_in(2 * n + 1), shifted_out(2 * n + 1);
    std::copy(reinterpret_cast<const double *>(x.data()),
              reinterpret_cast<const double *>(x.data()) + 2 * n, shifted_in.begin() + 1);
    // The plan runs on arrays other than those it was made with, so it must use the pointers
    // passed here and not the ones it recorded.
    korva_execute_dft(plan.p, reinterpret_cast<korva_complex *>(shifted_in.data() + 1),
                      reinterpret_cast<korva_complex *>(shifted_out.data() + 1));
    Signal moved(n);
    std::copy(shifted_out.begin() + 1, shifted_out.end(), reinterpret_cast<double *>(moved.data()));
    // Exact equality is meant: the same operations in the same order round alike, so a difference
    // in any bit would mean that alignment changed the computation.
    EXPECT_EQ(moved, out);
}

} // namespace
