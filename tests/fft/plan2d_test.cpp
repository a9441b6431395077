// The 2-D planner and executors: columns then rows, the preserving executor,
// leading dimensions, shared sub-plans and refused sizes.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "fft_reference.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Element (r, c) at r + c ld.
Signal columns_then_rows(const Signal &a, long nx, long ny, long ld, int sign)
{
    // Starting from a copy of a leaves rows nx to ld - 1 with their input values. Those are
    // padding, which matrix_error skips.
    Signal result = a;
    for (long c = 0; c < ny; ++c) {
        Signal column(a.begin() + c * ld, a.begin() + c * ld + nx);
        column = naive_dft(column, sign);
        std::copy(column.begin(), column.end(), result.begin() + c * ld);
    }
    // The row pass must read result, not a, since it works on the columns already transformed. A
    // row's elements lie ld apart, so they are gathered into a contiguous signal and scattered
    // back afterwards.
    for (long r = 0; r < nx; ++r) {
        Signal row(ny);
        for (long c = 0; c < ny; ++c) row[c] = result[r + c * ld];
        row = naive_dft(row, sign);
        for (long c = 0; c < ny; ++c) result[r + c * ld] = row[c];
    }
    return result;
}

// Only the elements of the matrix, not the padding below it.
double matrix_error(const Signal &got, const Signal &want, long nx, long ny, long ld)
{
    // Both matrices are packed without their padding first, because an executor's output padding
    // need not match the reference, and it would otherwise count in the relative error.
    Signal g, w;
    for (long c = 0; c < ny; ++c)
        for (long r = 0; r < nx; ++r) {
            g.push_back(got[r + c * ld]);
            w.push_back(want[r + c * ld]);
        }
    return relative_difference(g, w);
}

// The matrix is nx rows by ny columns, and ld is the distance between the starts of neighbouring
// columns, at least nx in the shapes used here.
struct Shape {
    long nx, ny, ld;
};

class TwoDimensional : public testing::TestWithParam<Shape> {};

// Runs each shape in both directions under three planning modes: measured, input-preserving and
// estimated. The result is checked against the direct transform each time.
TEST_P(TwoDimensional, EqualsColumnsThenRows)
{
    const Shape s = GetParam();
    // The arrays include the padding: Shape{8, 4, 11} needs 44 elements for a matrix of 32.
    const long size = s.ld * s.ny;
    for (int sign : {-1, 1})
        for (uint32_t flags : {0u, unsigned{KORVA_PRESERVE_INPUT}, unsigned{KORVA_ESTIMATE}}) {
            SCOPED_TRACE("sign " + std::to_string(sign) + ", flags " + std::to_string(flags));
            const Signal a = random_signal(size, s.nx * 100 + s.ny);
            Signal in = a, out(size);
            korva_plan *plan =
                korva_plan_dft_2d(s.nx, s.ny, s.ld, as_korva(in), as_korva(out), sign, flags);
            ASSERT_NE(plan, nullptr);
            // The plan must have settled on an executor. A null one would still give a result
            // through the fallback, which has its own test below, so the comparison alone would
            // not notice.
            EXPECT_NE(plan->executor, nullptr);
            in = a;
            // The input was filled again after planning, so the result does not depend on what
            // planning did to the arrays.
            korva_execute_dft(plan, as_korva(in), as_korva(out));
            // Without this flag the input may be overwritten, so nothing is claimed about it. With
            // it, the whole array must be unchanged, padding included.
            if (flags & KORVA_PRESERVE_INPUT) {
                EXPECT_EQ(in, a);
            }
            EXPECT_LT(
                matrix_error(out, columns_then_rows(a, s.nx, s.ny, s.ld, sign), s.nx, s.ny, s.ld),
                1e-13);
            korva_destroy_plan(plan);
        }
}

// Besides ordinary shapes the list has single rows and columns, where one dimension is trivial,
// long thin matrices both ways, and shapes such as 8 x 4 with ld 11 whose columns are not
// adjacent.
INSTANTIATE_TEST_SUITE_P(Shapes, TwoDimensional,
                         testing::Values(Shape{4, 8, 4}, Shape{8, 4, 8}, Shape{16, 16, 16},
                                         Shape{8, 4, 11}, Shape{1, 8, 1}, Shape{8, 1, 8},
                                         Shape{1, 1, 1}, Shape{2, 32, 2}, Shape{64, 32, 64},
                                         Shape{64, 64, 64}, Shape{16, 2, 20}, Shape{32, 128, 32},
                                         Shape{4, 512, 4}, Shape{512, 8, 512}, Shape{1024, 4, 1024},
                                         Shape{64, 64, 72}),
                         [](const testing::TestParamInfo<Shape> &info) {
                             // gtest needs distinct names made of letters, digits and underscores.
                             // The ld suffix separates 8x4_ld8 from 8x4_ld11, and 64x64_ld64 from
                             // 64x64_ld72.
                             return std::to_string(info.param.nx) + "x" +
                                    std::to_string(info.param.ny) + "_ld" +
                                    std::to_string(info.param.ld);
                         });

// Shapes whose row plans, widened to the whole matrix, have one length but
// different widths, all planned (by estimate: one table form) before any runs.
TEST(TwoDimensionalPlan, LiveMatricesOfOneSizeAndDifferentShapes)
{
    // Each shape has 4096 elements without padding, but 64, 32 or 128 rows.
    const Shape shapes[] = {{64, 64, 64}, {32, 128, 32}, {128, 32, 128}};
    std::vector<Signal> inputs, outputs;
    std::vector<korva_plan *> plans;
    for (const Shape &s : shapes) {
        inputs.push_back(random_signal(s.ld * s.ny, s.nx));
        outputs.emplace_back(s.ld * s.ny);
    }
    for (size_t i = 0; i < std::size(shapes); ++i)
        plans.push_back(korva_plan_dft_2d(shapes[i].nx, shapes[i].ny, shapes[i].ld,
                                          as_korva(inputs[i]), as_korva(outputs[i]), -1,
                                          KORVA_PRESERVE_INPUT | KORVA_ESTIMATE));
    // The first plan runs only after the later two exist. If plans of one total size wrongly
    // shared data that depends on the shape, a later plan would spoil an earlier one and the
    // comparison would fail.
    for (size_t i = 0; i < std::size(shapes); ++i) {
        const Shape &s = shapes[i];
        SCOPED_TRACE(std::to_string(s.nx) + "x" + std::to_string(s.ny));
        korva_execute_dft(plans[i], as_korva(inputs[i]), as_korva(outputs[i]));
        EXPECT_LT(matrix_error(outputs[i], columns_then_rows(inputs[i], s.nx, s.ny, s.ld, -1), s.nx,
                               s.ny, s.ld),
                  1e-13);
    }
    for (korva_plan *plan : plans) korva_destroy_plan(plan);
}

TEST(TwoDimensionalPlan, CopyInAndOutMoveOneStridedRow)
{
    // Row 1 of a 3 x 4 column-major matrix lies at indices 1, 4, 7 and 10: start at offset 1, then
    // go in steps of 3. The calls take the stride before the count.
    Signal matrix = random_signal(12, 3), row(4);
    korva_copyin(as_korva(row), as_korva(matrix) + 1, 3, 4);
    for (long c = 0; c < 4; ++c) EXPECT_EQ(row[c], matrix[1 + 3 * c]);
    // target starts as zeros, so the check also catches a write outside the row: just the indices
    // with i % 3 == 1 may differ from zero.
    Signal target(12);
    korva_copyout(as_korva(target) + 1, as_korva(row), 3, 4);
    for (long i = 0; i < 12; ++i) EXPECT_EQ(target[i], i % 3 == 1 ? matrix[i] : Complex(0));
}

TEST(TwoDimensionalPlan, SquarePlansHoldOneSubPlan)
{
    Signal in(64), out(64);
    korva_plan *plan = korva_plan_dft_2d(8, 8, 8, as_korva(in), as_korva(out), -1, 0);
    // Equal lengths need one 1-D sub-plan, so both pointers name the same object, and destroying
    // the plan must not free it through each of them. The third dimension stays empty in a 2-D
    // plan.
    EXPECT_EQ(plan->plan_x, plan->plan_y);
    EXPECT_EQ(plan->plan_z, nullptr);
    EXPECT_EQ(plan->nz, 0);
    korva_destroy_plan(plan); // must release the shared sub-plan once
}

TEST(TwoDimensionalPlan, InPlaceRecordsTheInputAsOutput)
{
    Signal a = random_signal(32, 8), in = a;
    // With KORVA_INPLACE the output may be null: the plan then records the input array as its
    // output too.
    korva_plan *plan = korva_plan_dft_2d(4, 8, 4, as_korva(in), nullptr, -1, KORVA_INPLACE);
    EXPECT_EQ(plan->out, plan->in);
    in = a;
    // One array serves as both arguments, so the result replaces the input. a keeps the untouched
    // values for the reference.
    korva_execute_dft(plan, as_korva(in), as_korva(in));
    EXPECT_LT(relative_difference(in, columns_then_rows(a, 4, 8, 4, -1)), 1e-13);
    korva_destroy_plan(plan);
}

TEST(TwoDimensionalPlan, VerboseTraceTimesTheFourExecutors)
{
    Signal in(32), out(32);
    CaptureStdout();
    korva_plan *plan =
        korva_plan_dft_2d(4, 8, 4, as_korva(in), as_korva(out), -1, KORVA_VERBOSE | KORVA_ESTIMATE);
    const std::string trace = GetCapturedStdout();
    size_t at = 0;
    // Each search starts where the previous label was found, so the labels must appear in this
    // order. Once one is missing, at is npos and the later searches fail as well.
    for (const char *label :
         {"Block-Block : ", "Block-Cyclic : ", "Cyclic-Block : ", "Cyclic-Cyclic : "}) {
        at = trace.find(label, at);
        EXPECT_NE(at, std::string::npos) << label << " in\n" << trace;
    }
    korva_destroy_plan(plan);
}

// A plan left without an executor (every timed trial too slow) still
// transforms both dimensions.
TEST(TwoDimensionalPlan, MissingExecutorFallsBackToBothDimensions)
{
    const Signal a = random_signal(32, 12);
    Signal in = a, out(32);
    korva_plan *plan = korva_plan_dft_2d(4, 8, 4, as_korva(in), as_korva(out), 1, 0);
    // Clearing the field by hand reproduces the state reliably, since whether timed trials are too
    // slow depends on the machine. korva_execute_dft must then manage without an executor.
    plan->executor = nullptr;
    in = a;
    korva_execute_dft(plan, as_korva(in), as_korva(out));
    EXPECT_LT(relative_difference(out, columns_then_rows(a, 4, 8, 4, 1)), 1e-13);
    korva_destroy_plan(plan);
}

TEST(TwoDimensionalPlan, RefusesSizesThatAreNotPowersOfTwo)
{
    struct Case {
        int32_t nx, ny;
        int32_t refused;
    };
    // Each case has exactly one bad dimension, in either position, and the message must name that
    // one: 4 x 6 reports n=6. Zero and negative sizes are refused the same way.
    for (const Case &c : {Case{3, 4, 3}, Case{4, 6, 6}, Case{0, 4, 0}, Case{4, -2, -2}}) {
        Signal in(64), out(64);
        CaptureStdout();
        korva_plan *plan = korva_plan_dft_2d(c.nx, c.ny, 4, as_korva(in), as_korva(out), -1, 0);
        // The whole output is compared, so the refusal must be printed once and with nothing
        // around it.
        EXPECT_EQ(GetCapturedStdout(), "n=" + std::to_string(c.refused) + ": not supported.\n");
        EXPECT_EQ(plan, nullptr);
    }
}

} // namespace
