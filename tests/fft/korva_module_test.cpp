// The korva module loaded by the server's own loader in this process, its
// functions found through the registry as the interpreter finds them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/registry.h"
#include "core/vector_cache.h"
#include "fft_reference.h"
#include "velm/velm.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

// Outcome of one module call. The defaults stay when no implementation is found, so a test that
// asserts rc == 0 stops before it uses the null result.
struct Call {
    int rc = -1;
    velm_object *result = nullptr;
    std::string out, err;
};

// Formats an address in lower-case hexadecimal without padding, the form expected in the module's
// trace lines.
std::string hex(const void *p)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", reinterpret_cast<unsigned long>(p));
    return text;
}

// Loads the modules once for the whole suite, so state they keep, such as finished plans, carries
// over from test to test. Objects made by the helpers belong to the test, which frees them through
// release.
class KorvaModule : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CaptureStdout();
        // The cache and the module stack are set up before any module is loaded. The format
        // modules are needed as well, since new_dense looks up the dense format by name.
        vector_cache_init();
        init_module_stack();
        load_modules(VELM_FORMAT_MODULE_DIR);
        load_modules(VELM_MODULE_DIR);
        GetCapturedStdout();
    }

    // fft or ifft of one argument, through the registry.
    static Call call(const char *name, velm_object *arg)
    {
        Call c;
        CaptureStdout();
        // The lookup gets the argument's kind but not its precision, so an unsupported precision
        // is found out by the implementation itself.
        int kinds[1] = {arg->kind};
        module_impl *impl = velm_find_function_impl(name, 1, kinds);
        GetCapturedStdout();
        if (impl == nullptr) return c;
        // The first slot carries the argument; the implementation leaves its result in the second.
        module_arg argv[2] = {{arg, nullptr}, {nullptr, nullptr}};
        // GoogleTest allows one capture per stream at a time, so the capture around the lookup has
        // to end before this one starts.
        CaptureStdout();
        CaptureStderr();
        c.rc = impl->fn(1, argv);
        c.err = GetCapturedStderr();
        c.out = GetCapturedStdout();
        c.result = argv[1].object;
        std::free(impl);
        return c;
    }

    static velm_object *vector(const Signal &x, bool row = false)
    {
        velm_object *v = row ? velm_object_new_row_vector(VELM_PREC_DOUBLE_COMPLEX, x.size())
                             : velm_object_new_column_vector(VELM_PREC_DOUBLE_COMPLEX, x.size());
        // An empty vector may have a null data pointer, which memcpy does not accept even for zero
        // bytes.
        if (!x.empty()) std::memcpy(v->u.vector.data, x.data(), x.size() * sizeof(Complex));
        return v;
    }

    static Signal values(const velm_object *v)
    {
        // Reads the data as double complex and copies it, so the returned values outlive the
        // object.
        const auto *data = static_cast<const Complex *>(v->u.vector.data);
        return Signal(data, data + v->u.vector.length);
    }

    static velm_object *new_dense(int precision, int rows, int cols)
    {
        const int id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
        velm_object *m = velm_object_new_matrix(precision, id, rows, cols);
        // The format's own constructor has to run before dense_values can follow the storage
        // pointer.
        velm_find_format_proc_table(id)->proc_new(m);
        return m;
    }

    static velm_object *dense(const Signal &a, int rows, int cols)
    {
        velm_object *m = new_dense(VELM_PREC_DOUBLE_COMPLEX, rows, cols);
        // a must hold rows * cols values, column by column.
        std::memcpy(dense_values(m), a.data(), a.size() * sizeof(Complex));
        return m;
    }

    // Points into the matrix without copying, so it must not be used after release. It fits double
    // complex matrices only.
    static Complex *dense_values(const velm_object *m)
    {
        return static_cast<Complex *>(static_cast<dense_storage *>(m->u.matrix.storage)->values);
    }

    static void release(velm_object *o)
    {
        // Keeps anything printed while freeing out of the test log.
        CaptureStdout();
        velm_object_free(o);
        GetCapturedStdout();
    }
};

struct VectorCase {
    const char *function;
    Signal in, expected;
};

TEST_F(KorvaModule, TransformsOfLengthFour)
{
    const Complex i(0, 1);
    // A one at index 1 yields the powers of the root itself, which shows the sign: -i comes first
    // for fft, i for ifft. The last case gives fours and not ones, so ifft does not divide by the
    // length.
    const VectorCase cases[] = {
        {"fft", {1, 0, 0, 0}, {1, 1, 1, 1}},
        {"fft", {0, 1, 0, 0}, {1, -i, -1, i}},
        {"ifft", {0, 1, 0, 0}, {1, i, -1, -i}},
        {"ifft", {4, 0, 0, 0}, {4, 4, 4, 4}},
    };
    for (const VectorCase &c : cases) {
        velm_object *x = vector(c.in);
        Call r = call(c.function, x);
        ASSERT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.result->kind, VELM_KIND_COLUMN_VECTOR);
        EXPECT_EQ(r.result->precision, VELM_PREC_DOUBLE_COMPLEX);
        EXPECT_LT(relative_difference(values(r.result), c.expected), 1e-15) << c.function;
        EXPECT_EQ(values(x), c.in) << "the argument is not changed";
        // rfind with position 0 can match at the start only, so this checks that the trace line
        // comes first.
        EXPECT_EQ(r.out.rfind("fft1d(" + hex(x) + ")\n", 0), 0u) << r.out;
        release(x);
        release(r.result);
    }
}

TEST_F(KorvaModule, BackwardAfterForwardScalesByTheLength)
{
    for (long n : {4L, 1024L}) {
        const Signal x = random_signal(n, 21);
        velm_object *v = vector(x, true);
        Call f = call("fft", v);
        ASSERT_EQ(f.rc, 0);
        EXPECT_EQ(f.result->kind, VELM_KIND_ROW_VECTOR) << "a row vector stays a row vector";
        // Up to 1024 points dft_error checks each bin, so both lengths are compared in full.
        EXPECT_LT(dft_error(x, values(f.result), -1), 1e-13);
        Call b = call("ifft", f.result);
        ASSERT_EQ(b.rc, 0);
        Signal scaled = x;
        // Neither direction divides by n, so the round trip returns n times the input.
        for (Complex &c : scaled) c *= static_cast<double>(n);
        EXPECT_LT(relative_difference(values(b.result), scaled), 1e-13);
        for (velm_object *o : {v, f.result, b.result}) release(o);
    }
}

TEST_F(KorvaModule, PlansOncePerLength)
{
    // No other test of this suite uses 2048 points, so none of them can have planned this length
    // already.
    velm_object *x = vector(random_signal(2048, 1));
    Call first = call("fft", x);
    EXPECT_NE(first.out.find("Planning 2048-point forward transform....\n"), std::string::npos);
    Call second = call("fft", x);
    EXPECT_EQ(second.out.rfind("fft1d(" + hex(x) + ")\n", 0), 0u);
    EXPECT_EQ(second.out.find("Planning"), std::string::npos) << second.out;
    // Exact equality, since both calls apply the same plan to the same data.
    EXPECT_EQ(values(first.result), values(second.result));
    for (velm_object *o : {x, first.result, second.result}) release(o);
}

TEST_F(KorvaModule, RefusedLengthEmptiesTheCache)
{
    velm_object *six = vector(Signal(6, 1.0));
    Call refused = call("fft", six);
    EXPECT_EQ(refused.rc, -1);
    EXPECT_NE(refused.out.find("n=6: not supported.\n"), std::string::npos);
    // A supported length must still work after the refusal, and it must announce a new plan.
    velm_object *eight = vector(Signal(8, 1.0));
    Call next = call("fft", eight);
    EXPECT_EQ(next.rc, 0);
    EXPECT_NE(next.out.find("Planning 8-point forward transform....\n"), std::string::npos);
    velm_object *empty = vector(Signal());
    Call zero = call("fft", empty);
    EXPECT_EQ(zero.rc, -1);
    EXPECT_NE(zero.out.find("n=0: not supported.\n"), std::string::npos);
    for (velm_object *o : {six, eight, next.result, empty}) release(o);
}

TEST_F(KorvaModule, RefusesOtherPrecisionsAndKinds)
{
    // Length 4 is supported, so the precision alone causes the refusal. The elements are left
    // unset because no transform should read them.
    velm_object *reals = velm_object_new_column_vector(VELM_PREC_DOUBLE, 4);
    Call r = call("fft", reals);
    EXPECT_EQ(r.rc, -1);
    EXPECT_EQ(r.err, "korva: only double complex is supported\n");
    release(reals);

    velm_object *m = new_dense(VELM_PREC_DOUBLE, 4, 4);
    Call d = call("ifft", m);
    EXPECT_EQ(d.rc, -1);
    EXPECT_EQ(d.err, "korva: only double complex is supported\n");
    release(m);

    // Lives on the stack and is not passed to release. Its storage pointer is null, so the format
    // has to be checked before the storage is read.
    velm_object other{}; // a matrix of some other storage format
    other.kind = VELM_KIND_MATRIX;
    other.precision = VELM_PREC_DOUBLE_COMPLEX;
    other.format_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME) + 1;
    Call f = call("fft", &other);
    EXPECT_EQ(f.rc, -1);
    EXPECT_EQ(f.err, "korva: not a dense matrix\n");
}

// Reference for the 2-D transform, built from 1-D ones. Columns are contiguous and can be sliced
// directly; rows have to be gathered with stride rows and written back. The second loop must read
// result, not a, to work on the transformed columns.
Signal columns_then_rows(const Signal &a, int rows, int cols, int sign)
{
    Signal result = a;
    for (int c = 0; c < cols; ++c) {
        Signal column = naive_dft(Signal(a.begin() + c * rows, a.begin() + (c + 1) * rows), sign);
        std::copy(column.begin(), column.end(), result.begin() + c * rows);
    }
    for (int r = 0; r < rows; ++r) {
        Signal row(cols);
        for (int c = 0; c < cols; ++c) row[c] = result[r + c * rows];
        row = naive_dft(row, sign);
        for (int c = 0; c < cols; ++c) result[r + c * rows] = row[c];
    }
    return result;
}

TEST_F(KorvaModule, DenseMatricesTransformAlongBothDimensions)
{
    // Unequal sizes, so that a mix-up of the two dimensions changes the result.
    const int rows = 4, cols = 8;
    const Signal a = random_signal(rows * cols, 31);
    velm_object *m = dense(a, rows, cols);
    Call f = call("fft", m);
    ASSERT_EQ(f.rc, 0) << f.err;
    EXPECT_EQ(f.out.rfind("fft2d(" + hex(m) + ")\n", 0), 0u) << f.out;
    EXPECT_NE(f.out.find(" GFLOPS.\n"), std::string::npos);
    const Signal got(dense_values(f.result), dense_values(f.result) + rows * cols);
    EXPECT_LT(relative_difference(got, columns_then_rows(a, rows, cols, -1)), 1e-13);
    // The transform must leave its argument as it was, bit for bit or at least equal in value.
    EXPECT_EQ(Signal(dense_values(m), dense_values(m) + rows * cols), a);

    Call b = call("ifft", f.result);
    ASSERT_EQ(b.rc, 0);
    // The matrix form of ifft has a different trace line from fft and reports no speed.
    EXPECT_EQ(b.out.rfind("fft(" + hex(f.result) + ")\n", 0), 0u) << b.out;
    EXPECT_EQ(b.out.find("GFLOPS"), std::string::npos);
    Signal back(dense_values(b.result), dense_values(b.result) + rows * cols), scaled = a;
    // The unscaled round trip multiplies by both lengths, here 4 * 8 = 32.
    for (Complex &c : scaled) c *= static_cast<double>(rows * cols);
    EXPECT_LT(relative_difference(back, scaled), 1e-13);
    for (velm_object *o : {m, f.result, b.result}) release(o);
}

TEST_F(KorvaModule, OneByOneMatrixIsUnchangedAndBadSizesFail)
{
    // A transform of length 1 is a sum of one term with factor 1, so the value must come back
    // exactly.
    velm_object *one = dense({Complex(2, -3)}, 1, 1);
    Call r = call("fft", one);
    ASSERT_EQ(r.rc, 0);
    EXPECT_EQ(dense_values(r.result)[0], Complex(2, -3));
    // Of the two dimensions 4 is supported and 3 is not, which is why the message names n=3.
    velm_object *odd = dense(Signal(12, 1.0), 4, 3);
    Call bad = call("fft", odd);
    EXPECT_EQ(bad.rc, -1);
    EXPECT_NE(bad.out.find("n=3: not supported.\n"), std::string::npos);
    for (velm_object *o : {one, r.result, odd}) release(o);
}

} // namespace
