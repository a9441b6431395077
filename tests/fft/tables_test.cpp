// Twiddle tables, the shared-table registry and aligned memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "fft_reference.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Runs one fill function on memory owned by the test, without a planner or the table registry. The
// plan has just its length and table set, so it must not be passed to korva_destroy_plan.
struct OwnedTable {
    Signal entries;
    korva_plan_1d plan{};
    OwnedTable(long n, void (*fill)(korva_plan_1d *)) : entries(n)
    {
        // The length and the table pointer must be in place before fill runs, since the plan is
        // its only argument.
        plan.n = static_cast<int32_t>(n);
        plan.table = as_korva(entries);
        fill(&plan);
    }
};

TEST(Tables, NormalFormHoldsCosineAndSine)
{
    OwnedTable t(16, korva_normal_table);
    for (long q = 0; q < 16; ++q) {
        // The comparison is for exact equality, so the angle has to be rounded as the table rounds
        // it. Rearranging this expression could change the last bit and fail the test.
        double a = q * 6.283185307179586 / 16;
        EXPECT_EQ(t.entries[q], Complex(std::cos(a), std::sin(a))) << q;
    }
}

TEST(Tables, MultiplyAddFormOfLength16)
{
    OwnedTable t(16, korva_fma_table);
    const Signal &T = t.entries;
    // An entry holds the cotangent and the sine of its angle, whose product is the cosine. Where
    // the sine is zero the cotangent is infinite, so 2^256 and 2^-256 stand in: their product is 1
    // at angle 0, and -1 with the sign changed at entry 8.
    const double big = std::ldexp(1.0, 256), tiny = std::ldexp(1.0, -256);
    EXPECT_EQ(T[0], Complex(big, tiny));
    EXPECT_EQ(T[8], Complex(-big, tiny));
    EXPECT_EQ(T[12], Complex(big, 1.0));
    for (long q : {1L, 2L, 3L, 5L, 9L, 11L}) {
        double a = q * 6.283185307179586 / 16;
        EXPECT_EQ(T[q], Complex(std::cos(a) / std::sin(a), std::sin(a))) << q;
    }
    EXPECT_EQ(T[13], Complex(T[3].real(), T[3].imag() / T[1].imag()));
    EXPECT_EQ(T[14], Complex(T[6].real(), T[6].imag() / T[2].imag()));
    EXPECT_EQ(T[15], Complex(T[9].real(), T[9].imag() / T[3].imag()));
}

TEST(Tables, MultiplyAddFormOfLength4)
{
    OwnedTable t(4, korva_fma_table);
    EXPECT_EQ(t.entries[2], Complex(-std::ldexp(1.0, 256), std::ldexp(1.0, -256)));
    EXPECT_EQ(t.entries[3], Complex(std::ldexp(1.0, 256), 1.0));
    EXPECT_EQ(t.entries[1].imag(), 1.0);
}

TEST(Tables, PlansOfOneLengthShareATableThatOutlivesTheFirst)
{
    const long n = 512;
    Signal x = random_signal(n, 4), in = x, out(n);
    korva_plan *first = korva_plan_dft_1d(n, as_korva(in), as_korva(out), -1, KORVA_ESTIMATE);
    CaptureStdout();
    korva_plan *second =
        korva_plan_dft_1d(n, as_korva(in), as_korva(out), -1, KORVA_ESTIMATE | KORVA_VERBOSE);
    EXPECT_NE(GetCapturedStdout().find("Using shared table.\n"), std::string::npos);
    korva_plan *backward = korva_plan_dft_1d(n, as_korva(in), as_korva(out), 1, KORVA_ESTIMATE);
    // Forward and backward plans share one table too, so the direction is not part of what a table
    // is looked up by.
    EXPECT_EQ(first->plan_x->table, second->plan_x->table);
    EXPECT_EQ(first->plan_x->table, backward->plan_x->table);

    korva_destroy_plan(first);
    // Nothing reuses the freed memory if the table was wrongly released, so
    // also look the registry entry up: it must still be there.
    korva_complex *looked_up = korva_table_alloc(n, 1);
    EXPECT_EQ(looked_up, second->plan_x->table);
    // The lookup above took a reference of its own. Without giving it back, the count would stay
    // one too high and the final check would still find the table.
    korva_table_free(n, 1);

    in = x;
    korva_execute_dft(second, as_korva(in), as_korva(out));
    EXPECT_LT(dft_error(x, out, -1), 1e-13);

    korva_destroy_plan(second);
    korva_destroy_plan(backward);
    // The lookup returns null when no entry exists, so it serves as a test for absence and leaves
    // nothing to release.
    EXPECT_EQ(korva_table_alloc(n, 1), nullptr) << "the last plan frees the table";
}

TEST(Tables, MatrixPlansLeaveTheFirstVectorPlanOfALengthItsOwnTable)
{
    // The rows of an 8 x 8 matrix go through the engine as one transform of
    // 64 points; a vector of 64 points planned afterwards is still the
    // first plan of its length.
    Signal a(64), b(64), in(64), out(64);
    korva_plan *matrix = korva_plan_dft_2d(8, 8, 8, as_korva(a), as_korva(b), -1,
                                           KORVA_ESTIMATE | KORVA_PRESERVE_INPUT);
    ASSERT_NE(matrix, nullptr);
    CaptureStdout();
    korva_plan *vector =
        korva_plan_dft_1d(64, as_korva(in), as_korva(out), -1, KORVA_ESTIMATE | KORVA_VERBOSE);
    // The matrix plan is still alive at this point, so a 64-point table that it had registered for
    // vector plans to find would make the message appear.
    EXPECT_EQ(GetCapturedStdout().find("Using shared table."), std::string::npos);
    korva_destroy_plan(vector);
    korva_destroy_plan(matrix);
    EXPECT_EQ(korva_table_alloc(64, 1), nullptr) << "both plans released their tables";
}

TEST(Tables, RegistryCountsReferences)
{
    const int32_t n = 1 << 20; // a key no plan uses here
    // The block comes from korva_malloc and is handed to the registry. The test does not free it
    // itself.
    auto *table = static_cast<korva_complex *>(korva_malloc(16));
    korva_table_node *node = korva_table_add(n, 0, table);
    ASSERT_NE(node, nullptr);
    // Adding counts as the first reference. The count then goes to 2 with a successful lookup, 1,
    // 2 again, 1 and 0, at which point the entry is gone. The failed lookup for type 1 leaves it
    // unchanged.
    EXPECT_EQ(node->refs, 1);
    EXPECT_EQ(korva_table_alloc(n, 1), nullptr) << "the type is part of the key";
    EXPECT_EQ(korva_table_alloc(n, 0), table);
    EXPECT_EQ(node->refs, 2);
    korva_table_free(n, 0);
    EXPECT_EQ(korva_table_alloc(n, 0), table);
    korva_table_free(n, 0);
    korva_table_free(n, 0);
    EXPECT_EQ(korva_table_alloc(n, 0), nullptr);
    korva_table_free(n, 0); // no node: nothing happens
}

TEST(Memory, BlocksAreSixteenByteAligned)
{
    // 1, 8, 24 and 100 are not multiples of 16, so alignment must come from the allocator and not
    // from the request.
    for (size_t size : {1u, 8u, 16u, 24u, 100u, 4096u, 1u << 20}) {
        void *p = korva_malloc(size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << size;
        // Touches the last byte, to show that aligning the start has not cost usable space at the
        // end.
        static_cast<char *>(p)[size - 1] = 1;
        korva_free(p);
    }
    korva_free(nullptr);
}

} // namespace
