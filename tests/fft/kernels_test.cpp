// Every pass kernel, through its exported entry and through each build of
// its loop, against the pass formula summed in long double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fft_reference.h"
#include "korva_pass_args.h"

namespace {

using Loop = void (*)(const korva::PassArgs &);

// One test parameter: a pass kernel's exported entry and the builds of its loop. A build that was
// not compiled in is null. The methods read the kernel's properties out of its name, so the name
// must keep its form.
struct Kernel {
    std::string_view name;
    int radix;
    korva_kernel entry;
    Loop generic;
    Loop avx2;
    Loop avx512;

    // Decides which of the two twiddle table forms table_for fills.
    bool fma() const { return name.find("fma") != std::string_view::npos; }
    // A final 'f' means the forward transform with exponent sign -1; any other ending counts as
    // backward.
    int sign() const { return name.back() == 'f' ? -1 : 1; }
    std::string_view variant() const
    {
        // Drops the two-character direction ending, then keeps what follows the last underscore:
        // "x_u1_f" becomes "x_u1" and then "u1". Without an underscore rfind gives npos, npos + 1
        // wraps to 0, and the whole text stays.
        std::string_view v = name.substr(0, name.size() - 2);
        return v.substr(v.rfind('_') + 1);
    }
    std::vector<long> admissible_m() const
    {
        if (variant() == "u1") return {1};
        if (variant() == "u4") return {4};
        // 64 with l = 4: radix-8 output streams 4 KiB apart, read a line at a time
        return {1, 2, 4, 8, 16, 32, 64};
    }
};

#ifdef KORVA_HAVE_AVX2
// Names the loop only where its build exists, so that a kernel row still compiles without it.
#define KORVA_AVX2_LOOP(name) korva_avx2::name
#else
#define KORVA_AVX2_LOOP(name) nullptr
#endif
#ifdef KORVA_HAVE_AVX512
#define KORVA_AVX512_LOOP(name) korva_avx512::name
#else
#define KORVA_AVX512_LOOP(name) nullptr
#endif
// Builds a Kernel from one name, used both as text and as the function names, so the properties
// parsed from the text belong to the functions beside it. The trailing comma lets the rows follow
// one another in the array initialiser.
#define KORVA_KERNEL_ROW(radix, name)                                                              \
    Kernel{#name,                                                                                  \
           radix,                                                                                  \
           korva_##name,                                                                           \
           korva_generic::name,                                                                    \
           KORVA_AVX2_LOOP(name),                                                                  \
           KORVA_AVX512_LOOP(name)},
const Kernel kKernels[] = {KORVA_PASS_LOOPS(KORVA_KERNEL_ROW)};

bool have_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool have_avx512()
{
    // Builds on have_avx2, so the 512-bit loops also need AVX2 and FMA, besides both AVX-512
    // subsets.
    return have_avx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
}

// A twiddle table of n entries in the kernel's form.
std::vector<Complex> table_for(const Kernel &kernel, long n)
{
    std::vector<Complex> table(n);
    // Exists just to hand n and the destination to the fill function. The vector goes on owning
    // the memory, and it must already have its n entries here.
    korva_plan_1d plan{};
    plan.n = static_cast<int32_t>(n);
    plan.table = reinterpret_cast<korva_complex *>(table.data());
    (kernel.fma() ? korva_fma_table : korva_normal_table)(&plan);
    return table;
}

// dst[s l m + j m + k] = sum_t src[(r j + t) m + k] w(t j m) v^(s t).
Signal pass_formula(const Signal &src, int r, long m, long l, int sign)
{
    // One pass covers n elements. The first root below is the twiddle of group j. The second is a
    // root of order r, because l * m = n / r: with r = 4, l = 2 and m = 2, n is 16 and w[4 s t]
    // steps through quarter turns.
    const long n = r * l * m;
    const std::vector<LongComplex> w = roots(n, sign);
    Signal dst(n);
    for (long j = 0; j < l; ++j)
        for (long k = 0; k < m; ++k)
            for (long s = 0; s < r; ++s) {
                // Summed in long double and rounded to double once, when stored, so the reference
                // adds little error of its own.
                LongComplex sum = 0;
                for (long t = 0; t < r; ++t) {
                    const Complex &x = src[(r * j + t) * m + k];
                    sum += LongComplex(x.real(), x.imag()) * w[(t * j * m) % n] *
                           w[(s * t * l * m) % n];
                }
                // Outputs of one group lie l * m apart, while its inputs lie m apart. With r = 4
                // and l = m = 2, the element s = 3, j = 1, k = 0 goes to 12 + 2 = 14.
                dst[s * l * m + j * m + k] =
                    Complex(static_cast<double>(sum.real()), static_cast<double>(sum.imag()));
            }
    return dst;
}

// Sets up what a loop needs when it is called without the exported entry. Stream pointers refer to
// the start of group 0: for r = 4 and l = m = 2 the inputs start at 0, 2, 4, 6 and the outputs at
// 0, 4, 8, 12.
korva::PassArgs pass_args(int r, const Complex *src, Complex *dst, std::vector<Complex> &table,
                          long m, long l)
{
    korva::PassArgs a{};
    for (int t = 0; t < r; ++t) {
        a.in[t] = reinterpret_cast<const double *>(src + t * m);
        a.out[t] = reinterpret_cast<double *>(dst + t * l * m);
    }
    a.table = reinterpret_cast<const double *>(table.data());
    // Three quarters into the table of r * l * m entries, so entry 12 of 16.
    a.tq = reinterpret_cast<const double *>(table.data() + 3 * r * l * m / 4);
    a.m = m;
    a.l = l;
    return a;
}

// Runs one build of a kernel: the exported entry when loop is null.
void run(const Kernel &kernel, Loop loop, const Signal &src, Signal &dst,
         std::vector<Complex> &table, long m, long l)
{
    // The entry takes a non-const source, hence the cast. src and dst may be the same array when l
    // is 1.
    if (loop == nullptr)
        kernel.entry(reinterpret_cast<korva_complex *>(const_cast<Complex *>(src.data())),
                     reinterpret_cast<korva_complex *>(dst.data()),
                     reinterpret_cast<korva_complex *>(table.data()), static_cast<int32_t>(m),
                     static_cast<int32_t>(l));
    else
        loop(pass_args(kernel.radix, src.data(), dst.data(), table, m, l));
}

// Each TEST_P below runs once per row of kKernels.
class EveryKernel : public testing::TestWithParam<Kernel> {};

// The builds of the loop that the processor can run, the exported entry first.
std::vector<std::pair<const char *, Loop>> builds_of(const Kernel &kernel)
{
    std::vector<std::pair<const char *, Loop>> builds = {{"entry", nullptr},
                                                         {"generic", kernel.generic}};
    // A null loop must not get into the list, because run takes null to mean the exported entry
    // and would test that twice under a wrong label.
    if (kernel.avx2 != nullptr && have_avx2()) builds.push_back({"avx2", kernel.avx2});
    if (kernel.avx512 != nullptr && have_avx512()) builds.push_back({"avx512", kernel.avx512});
    return builds;
}

// The first element of `a` at the given byte offset from a 64-byte boundary.
Complex *at_line_offset(Signal &a, std::uintptr_t offset)
{
    // Advances by whole 16-byte elements, so from 16-byte aligned data it reaches offsets 0, 16,
    // 32 and 48 in at most three steps. The buffer must have that many elements to spare.
    Complex *p = a.data();
    while (reinterpret_cast<std::uintptr_t>(p) % 64 != offset) ++p;
    return p;
}

TEST_P(EveryKernel, AgreesWithThePassFormula)
{
    const Kernel &kernel = GetParam();
    for (const auto &[build, loop] : builds_of(kernel))
        for (long m : kernel.admissible_m())
            for (long l : {1L, 2L, 4L}) {
                SCOPED_TRACE(std::string(build) + " m = " + std::to_string(m) +
                             " l = " + std::to_string(l));
                // With l = 1 there is one group, whose twiddles are all 1; the larger l bring in
                // the other table entries.
                const long n = kernel.radix * l * m;
                std::vector<Complex> table = table_for(kernel, n);
                // The seed depends on the sizes alone, so each build gets the same input.
                const Signal src = random_signal(n, n + m);
                Signal dst(n);
                run(kernel, loop, src, dst, table, m, l);
                const Signal expected = pass_formula(src, kernel.radix, m, l, kernel.sign());
                // Less than two units of double rounding (2.2e-16 each), measured over the whole
                // array and not per element.
                EXPECT_LT(relative_difference(dst, expected), 4e-16);
                // With l = 1 the input and output streams start at the same places, so a group
                // overwrites just the elements it has read. With larger l it would overwrite
                // inputs of later groups.
                if (l == 1) { // a first pass may run in place
                    Signal data = src;
                    run(kernel, loop, data, data, table, m, l);
                    // Compared exactly: the same build on the same data has to give the same
                    // values.
                    EXPECT_EQ(data, dst) << "in place";
                }
            }
}

// Source and destination off cache line boundaries (every pair of offsets
// that a 16-byte aligned array can have) give what aligned arrays give.
TEST_P(EveryKernel, SameResultAtEveryLineOffset)
{
    const Kernel &kernel = GetParam();
    // Byte offsets of source and destination from a 64-byte boundary.
    const std::pair<std::uintptr_t, std::uintptr_t> offsets[] = {
        {0, 16}, {0, 32}, {16, 0}, {32, 0}, {32, 32}, {16, 48}, {48, 16}};
    const long m = kernel.variant() == "u1" ? 1 : kernel.variant() == "u4" ? 4 : 16, l = 4;
    const long n = kernel.radix * l * m;
    std::vector<Complex> table = table_for(kernel, n);
    const Signal src = random_signal(n, 3);
    for (const auto &[build, loop] : builds_of(kernel)) {
        // Four elements more than needed leave room for the shift made by at_line_offset.
        Signal aligned_in(n + 4), aligned_out(n + 4);
        Complex *ai = at_line_offset(aligned_in, 0), *ao = at_line_offset(aligned_out, 0);
        std::copy(src.begin(), src.end(), ai);
        for (const auto &[in_offset, out_offset] : offsets) {
            SCOPED_TRACE(std::string(build) + " offsets " + std::to_string(in_offset) + ", " +
                         std::to_string(out_offset));
            Signal in_buffer(n + 4), out_buffer(n + 4);
            Complex *i = at_line_offset(in_buffer, in_offset);
            Complex *o = at_line_offset(out_buffer, out_offset);
            std::copy(src.begin(), src.end(), i);
            // Index 0 is the aligned reference run and index 1 the shifted one; both use the same
            // build, so the results can be compared exactly.
            Complex *results[2] = {ao, o};
            const Complex *inputs[2] = {ai, i};
            for (int r = 0; r < 2; ++r) {
                // Null selects the entry, as in run, which is not used here because it starts at
                // the beginning of a Signal and not at a pointer inside one.
                if (loop == nullptr)
                    kernel.entry(
                        reinterpret_cast<korva_complex *>(const_cast<Complex *>(inputs[r])),
                        reinterpret_cast<korva_complex *>(results[r]),
                        reinterpret_cast<korva_complex *>(table.data()), static_cast<int32_t>(m),
                        static_cast<int32_t>(l));
                else
                    loop(pass_args(kernel.radix, inputs[r], results[r], table, m, l));
            }
            EXPECT_TRUE(std::equal(o, o + n, ao));
        }
    }
}

// A batch over arrays an odd number of elements apart (so half of them are
// not 32-byte aligned) gives what the kernel gives on each array alone.
TEST_P(EveryKernel, BatchEqualsSeparateRuns)
{
    const Kernel &kernel = GetParam();
    constexpr long kArrays = 3;
    for (long m : kernel.admissible_m())
        for (long l : {1L, 2L, 4L}) {
            SCOPED_TRACE("m = " + std::to_string(m) + " l = " + std::to_string(l));
            // One gap element between arrays moves each start by a further 16 bytes relative to a
            // 32-byte boundary, as n is even.
            const long n = kernel.radix * l * m, stride = n + 1;
            std::vector<Complex> table = table_for(kernel, n);
            const Signal src = random_signal(kArrays * stride, n + l);
            // Starting both from src makes the gaps equal, and the comparison runs over the whole
            // buffers, so a batch that wrote into a gap would raise the error.
            Signal expected = src, dst = src; // the gaps keep their values
            auto *s = reinterpret_cast<korva_complex *>(const_cast<Complex *>(src.data()));
            auto *e = reinterpret_cast<korva_complex *>(expected.data());
            auto *d = reinterpret_cast<korva_complex *>(dst.data());
            auto *t = reinterpret_cast<korva_complex *>(table.data());
            const auto m32 = static_cast<int32_t>(m), l32 = static_cast<int32_t>(l);
            for (long c = 0; c < kArrays; ++c)
                kernel.entry(s + c * stride, e + c * stride, t, m32, l32);
            korva_kernel_batch(kernel.entry, s, d, t, m32, l32, kArrays,
                               static_cast<int32_t>(stride));
            // A tolerance, not equality: the batch may round differently from the separate runs.
            EXPECT_LT(relative_difference(dst, expected), 4e-16);
            if (l == 1) {
                Signal data = src;
                auto *p = reinterpret_cast<korva_complex *>(data.data());
                korva_kernel_batch(kernel.entry, p, p, t, m32, l32, kArrays,
                                   static_cast<int32_t>(stride));
                EXPECT_LT(relative_difference(data, expected), 4e-16) << "in place";
            }
        }
}

// The kernel name labels the test. GoogleTest accepts letters, digits and underscores there, which
// a name that is also a C++ identifier satisfies.
INSTANTIATE_TEST_SUITE_P(Kernels, EveryKernel, testing::ValuesIn(kKernels),
                         [](const testing::TestParamInfo<Kernel> &info) {
                             return std::string(info.param.name);
                         });

TEST(Kernels, NormalRadix4U1ReadsOnlyTheFirstLEntries)
{
    for (const Kernel &kernel : kKernels) {
        if (kernel.radix != 4 || kernel.fma() || kernel.variant() != "u1") continue;
        SCOPED_TRACE(std::string(kernel.name));
        // The table has 64 entries, of which 0 to 15 stay valid.
        const long l = 16, n = 4 * l;
        std::vector<Complex> table = table_for(kernel, n);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A NaN that enters the arithmetic reaches the output and makes the error NaN. The
        // comparison with the bound is then false, so the test fails.
        for (long q = l; q < n; ++q) table[q] = Complex(nan, nan);
        const Signal src = random_signal(n, 1);
        Signal dst(n);
        run(kernel, nullptr, src, dst, table, 1, l);
        EXPECT_LT(relative_difference(dst, pass_formula(src, 4, 1, l, kernel.sign())), 4e-16);
    }
}

TEST(Kernels, MultiplyAddGroupZeroIsTheUntwiddledDft)
{
    for (const Kernel &kernel : kKernels) {
        if (!kernel.fma() || kernel.variant() != "n") continue;
        SCOPED_TRACE(std::string(kernel.name));
        // With l = 1 the formula has just group 0, so each twiddle is w[0] = 1 and what remains is
        // a plain radix-r transform at each of the 16 positions k.
        const long m = 16, n = kernel.radix * m;
        std::vector<Complex> table = table_for(kernel, n);
        const Signal src = random_signal(n, 2);
        Signal dst(n);
        run(kernel, nullptr, src, dst, table, m, 1);
        EXPECT_LT(relative_difference(dst, pass_formula(src, kernel.radix, m, 1, kernel.sign())),
                  4e-16);
    }
}

} // namespace
