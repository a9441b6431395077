// The arithmetic modules arith and vecmat, in-process: rows found through
// the registry as the interpreter finds them, called with the module
// convention, results checked element by element.
#include <gtest/gtest.h>

#include <climits>
#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "core/registry.h"
#include "object_elements.h"
#include "velm/velm.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;
using cd = std::complex<double>;
using velmtest::fill;
using velmtest::values;

constexpr int F = VELM_PREC_FLOAT, D = VELM_PREC_DOUBLE, C = VELM_PREC_COMPLEX,
              Z = VELM_PREC_DOUBLE_COMPLEX, I = VELM_PREC_INT, L = VELM_PREC_LONG;
constexpr int SCALAR = VELM_KIND_SCALAR, COLUMN = VELM_KIND_COLUMN_VECTOR,
              ROW = VELM_KIND_ROW_VECTOR, MATRIX = VELM_KIND_MATRIX, CUBIC = VELM_KIND_CUBIC_ARRAY;

std::string modules(const char *scenario)
{
    return std::string(VELM_ODD_MODULES) + "/" + scenario;
}

// Looked up at each use because the id exists only once SetUp has loaded the dense module; SetUp
// stops the test when it is negative.
int dense_id()
{
    return velm_find_format_id(VELM_DENSE_FORMAT_NAME);
}

// An object of the kind, precision and shape holding the values (complex
// values lose their imaginary part in the real precisions).
velm_object *make(int kind, int precision, std::vector<int32_t> dims, const std::vector<cd> &v)
{
    // Scalars never read dims, so the tables pass an empty list for them; vectors need one extent,
    // matrices two and cubic arrays three.
    velm_object *o = nullptr;
    switch (kind) {
    case SCALAR: o = velm_object_new_scalar(precision); break;
    case COLUMN: o = velm_object_new_column_vector(precision, dims[0]); break;
    case ROW: o = velm_object_new_row_vector(precision, dims[0]); break;
    case CUBIC: o = velm_object_new_cubic_array(precision, dims[0], dims[1], dims[2]); break;
    case MATRIX:
        o = velm_object_new_matrix(precision, dense_id(), dims[0], dims[1]);
        // The format's own proc_new has to run on the new matrix before fill writes its elements.
        velm_find_format_proc_table(dense_id())->proc_new(o);
        break;
    }
    fill(o, v);
    return o;
}

velm_object *make_int(int precision, int64_t value)
{
    return precision == I ? velm_object_new_int((int32_t)value) : velm_object_new_long(value);
}

int64_t int_value(const velm_object *o)
{
    return o->precision == I ? o->u.scalar.i : o->u.scalar.l;
}

// Outcome of one lookup and call. It owns result and frees it at the end of its scope, so it is
// handed around by pointer and a copy would free the object twice. rc is -1 both when no row
// matched and when an implementation failed with -1; symbol tells the two apart.
struct Call {
    int rc = -1;
    std::string symbol; // empty: no row matched
    velm_object *result = nullptr;
    ~Call()
    {
        if (result) velm_object_free(result);
    }
};

// The lookups want a format for each operand; kinds other than matrices pass 0.
int format_of(const velm_object *o)
{
    return o->kind == MATRIX ? o->format_id : 0;
}

// Finds and calls an implementation the way the interpreter does; every
// row of these modules puts a new object into the result slot.
void run(module_impl *impl, int argc, module_arg *argv, Call *call)
{
    // Without a matching row the Call keeps its initial values, which the tests recognise by the
    // empty symbol.
    if (!impl) return;
    call->symbol = impl->symbol;
    EXPECT_EQ(impl->placement, argc); // a new object after the operands
    call->rc = impl->fn(argc, argv);
    // The result slot is read only after success, so a failed call leaves result null and nothing
    // to free.
    if (call->rc == 0) call->result = argv[argc].object;
    // The lookup hands over an allocated row that the caller frees; symbol was copied into the
    // Call before this.
    free(impl);
}

// Only a's precision takes part in the lookup, so both operands must have the same one. argv has
// one slot more than the two operands, and the implementation puts its new object there.
void binary(int op, velm_object *a, velm_object *b, Call *call)
{
    module_impl *impl =
        velm_find_binary_op_impl(op, a->precision, a->kind, format_of(a), b->kind, format_of(b));
    module_arg argv[3] = {{a, nullptr}, {b, nullptr}, {nullptr, nullptr}};
    run(impl, 2, argv, call);
}

void unary(int op, velm_object *a, Call *call)
{
    module_impl *impl = velm_find_unary_op_impl(op, a->precision, a->kind, format_of(a));
    module_arg argv[2] = {{a, nullptr}, {nullptr, nullptr}};
    run(impl, 1, argv, call);
}

// Functions are looked up by name and argument kinds, without a precision. Their rows have
// placement 0 although the result still arrives in the slot after the argument, so this cannot go
// through run, which expects placement to equal argc.
void function(const char *name, velm_object *a, Call *call)
{
    const int kinds[] = {a->kind};
    module_impl *impl = velm_find_function_impl(name, 1, kinds);
    module_arg argv[2] = {{a, nullptr}, {nullptr, nullptr}};
    if (!impl) return;
    EXPECT_EQ(impl->placement, 0);
    call->symbol = impl->symbol;
    call->rc = impl->fn(1, argv);
    if (call->rc == 0) call->result = argv[1].object;
    free(impl);
}

// The dense format first, then arith, a stand-in for the solver modules and
// vecmat, as in the default module path.
class Arith : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Whatever loading prints on standard output is captured and dropped, to keep it out of
        // the test log.
        CaptureStdout();
        init_module_stack();
        ASSERT_EQ(load_modules(modules("dense").c_str()), 0);
        ASSERT_EQ(load_modules(modules("arith-search").c_str()), 0);
        GetCapturedStdout();
        ASSERT_GE(dense_id(), 0);
    }
    // Frees the operands only. Results belong to the Call objects, which are gone by now because
    // they live inside the test body; an implementation returning its operand as the result would
    // therefore have it freed twice.
    void TearDown() override
    {
        for (velm_object *o : owned_) velm_object_free(o);
    }
    // Hands an operand to the fixture, so that it is also released when an ASSERT leaves the test
    // early.
    velm_object *keep(velm_object *o)
    {
        owned_.push_back(o);
        return o;
    }
    std::vector<velm_object *> owned_;
};

// VELM_OP_SOLVE is left division, b / a: 2 and 8 give 4. The operands and results are small
// numbers that binary floating point holds exactly, so the comparison needs no tolerance; (1 +
// 2i)(3 + 4i) is -5 + 10i.
TEST_F(Arith, ScalarOperatorsInTheRealPrecisions)
{
    struct {
        int op, precision;
        cd a, b, expected;
    } cases[] = {
        {VELM_OP_ADD, D, 1.5, 2.25, 3.75},
        {VELM_OP_SUB, F, 1, 3, -2},
        {VELM_OP_MUL, Z, {1, 2}, {3, 4}, {-5, 10}},
        {VELM_OP_DIV, C, {-5, 10}, {3, 4}, {1, 2}},
        {VELM_OP_DIV, D, 1, 4, 0.25},
        {VELM_OP_SOLVE, D, 2, 8, 4},
        {VELM_OP_SOLVE, Z, {0, 1}, {0, 2}, 2},
    };
    for (const auto &c : cases) {
        Call call;
        binary(c.op, keep(make(SCALAR, c.precision, {}, {c.a})),
               keep(make(SCALAR, c.precision, {}, {c.b})), &call);
        ASSERT_EQ(call.rc, 0) << c.op;
        EXPECT_EQ(call.result->kind, SCALAR);
        EXPECT_EQ(call.result->precision, c.precision);
        EXPECT_EQ(values(call.result)[0], c.expected) << c.op << " " << c.precision;
    }
}

// Division truncates towards zero and the remainder takes the sign of the dividend: -7 by 2 gives
// -3 and -1. INT_MIN / -1 would be 2^31, which does not fit and which some processors answer with
// a trap; the expected result is INT_MIN again, with remainder 0. INT64_MAX * 2 is 2^64 - 2, which
// wraps to -2.
TEST_F(Arith, IntegerOperatorsWrapAndNeverTrap)
{
    struct {
        int op, precision;
        int64_t a, b, expected;
    } cases[] = {
        {VELM_OP_DIV, I, -7, 2, -3},
        {VELM_OP_MOD, I, -7, 2, -1},
        {VELM_OP_MOD, L, 7, -3, 1},
        {VELM_OP_SOLVE, I, 2, 7, 3},
        {VELM_OP_DIV, I, INT_MIN, -1, INT_MIN},
        {VELM_OP_MOD, I, INT_MIN, -1, 0},
        {VELM_OP_SOLVE, L, -1, INT64_MIN, INT64_MIN},
        {VELM_OP_MOD, L, INT64_MIN, -1, 0},
        {VELM_OP_ADD, I, INT_MAX, 1, INT_MIN},
        {VELM_OP_SUB, I, INT_MIN, 1, INT_MAX},
        {VELM_OP_MUL, L, INT64_MAX, 2, -2},
    };
    for (const auto &c : cases) {
        Call call;
        binary(c.op, keep(make_int(c.precision, c.a)), keep(make_int(c.precision, c.b)), &call);
        ASSERT_EQ(call.rc, 0) << c.op << " " << c.a << " " << c.b;
        EXPECT_EQ(call.result->precision, c.precision);
        EXPECT_EQ(int_value(call.result), c.expected) << c.op << " " << c.a << " " << c.b;
    }
}

// Left division divides by its first operand, so its zero stands in a and not in b. The whole of
// standard error is compared, so a further message from the lookup or the call would fail the test
// as well.
TEST_F(Arith, IntegerDivisionByZeroFailsTheCallWithAMessage)
{
    struct {
        int op;
        int64_t a, b;
        const char *message;
    } cases[] = {
        {VELM_OP_DIV, 1, 0, "arith: arith_div_scalar: division by zero\n"},
        {VELM_OP_MOD, 1, 0, "arith: arith_mod_scalar: division by zero\n"},
        {VELM_OP_SOLVE, 0, 1, "arith: arith_left_div_scalar: division by zero\n"},
    };
    for (int precision : {I, L})
        for (const auto &c : cases) {
            Call call;
            CaptureStderr();
            binary(c.op, keep(make_int(precision, c.a)), keep(make_int(precision, c.b)), &call);
            EXPECT_EQ(GetCapturedStderr(), c.message);
            EXPECT_EQ(call.rc, -1);
            EXPECT_EQ(call.result, nullptr);
        }
    // "%" has rows for the integer precisions only.
    Call call;
    binary(VELM_OP_MOD, keep(make(SCALAR, D, {}, {7})), keep(make(SCALAR, D, {}, {2})), &call);
    EXPECT_EQ(call.symbol, "");
}

TEST_F(Arith, UnaryOperatorsOnVectorsGiveNewObjects)
{
    // One operand serves all four cases; the check after the loop shows that none of them wrote to
    // it.
    velm_object *v = keep(make(COLUMN, Z, {2}, {{1, 2}, {3, -4}}));
    struct {
        int op, kind;
        std::vector<cd> expected;
    } cases[] = {
        {VELM_OP_NEGATE, COLUMN, {{-1, -2}, {-3, 4}}},
        {VELM_OP_CONJUGATE, COLUMN, {{1, -2}, {3, 4}}},
        {VELM_OP_TRANSPOSE, ROW, {{1, 2}, {3, -4}}},
        {VELM_OP_CONJUGATE_TRANSPOSE, ROW, {{1, -2}, {3, 4}}},
    };
    for (const auto &c : cases) {
        Call call;
        unary(c.op, v, &call);
        ASSERT_EQ(call.rc, 0) << c.op;
        EXPECT_NE(call.result, v);
        EXPECT_EQ(call.result->kind, c.kind);
        EXPECT_EQ(values(call.result), c.expected) << c.op;
    }
    EXPECT_EQ(values(v), (std::vector<cd>{{1, 2}, {3, -4}}));
    Call back;
    unary(VELM_OP_TRANSPOSE, keep(make(ROW, F, {3}, {1, 2, 3})), &back);
    ASSERT_EQ(back.rc, 0);
    EXPECT_EQ(back.result->kind, COLUMN);
    Call wrapped;
    // -INT_MIN does not fit in 32 bits and wraps back to INT_MIN.
    unary(VELM_OP_NEGATE, keep(make_int(I, INT_MIN)), &wrapped);
    ASSERT_EQ(wrapped.rc, 0);
    EXPECT_EQ(int_value(wrapped.result), INT_MIN);
}

TEST_F(Arith, TransposeOfDenseMatricesAndCubicArrays)
{
    // 2 x 3, column-major: rows (1 3 5), (2 4 6).
    Call m;
    unary(VELM_OP_CONJUGATE_TRANSPOSE, keep(make(MATRIX, C, {2, 3}, {{1, 1}, 2, 3, 4, 5, {6, -1}})),
          &m);
    ASSERT_EQ(m.rc, 0);
    ASSERT_EQ(m.result->kind, MATRIX);
    EXPECT_EQ(m.result->format_id, dense_id());
    EXPECT_EQ(m.result->u.matrix.rows, 3);
    EXPECT_EQ(m.result->u.matrix.cols, 2);
    // Each result column is a conjugated row of the operand: (1+i, 3, 5) becomes (1-i, 3, 5), and
    // (2, 4, 6-i) becomes (2, 4, 6+i).
    EXPECT_EQ(values(m.result), (std::vector<cd>{{1, -1}, 3, 5, 2, 4, {6, 1}}));

    // 2 x 2 x 3: element (i, j, k) at i*6 + k*2 + j; the transpose swaps j and k.
    std::vector<cd> in;
    for (int k = 0; k < 12; ++k) in.push_back(k);
    velm_object *cube = keep(make(CUBIC, L, {2, 2, 3}, in));
    Call t;
    unary(VELM_OP_TRANSPOSE, cube, &t);
    ASSERT_EQ(t.rc, 0);
    ASSERT_EQ(t.result->kind, CUBIC);
    // The first extent, 2, stays; the other two change from 2 x 3 to 3 x 2. The first slice 0 1 2
    // 3 4 5 comes out as 0 2 4 1 3 5.
    EXPECT_EQ(t.result->u.cubic.d1, 3);
    EXPECT_EQ(t.result->u.cubic.d2, 2);
    const std::vector<cd> out = values(t.result);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(out[i * 6 + j * 3 + k], in[i * 6 + k * 2 + j]);
}

// Each shape holds three elements, so the same data 1, 2, 3 and result 2, 4, 6 serve all rows. The
// symbol shows which module won the lookup, which for double column vectors depends on the side
// the scalar is on.
TEST_F(Arith, ScalarTimesArraysAndWhoAnswers)
{
    struct {
        bool scalar_first;
        int kind, precision;
        std::vector<int32_t> dims;
        const char *symbol;
    } cases[] = {
        {true, ROW, F, {3}, "arith_mul_scalar_array"},
        {false, CUBIC, I, {1, 1, 3}, "arith_mul_array_scalar"},
        {true, MATRIX, C, {1, 3}, "arith_mul_scalar_array"},
        {false, MATRIX, L, {3, 1}, "arith_mul_array_scalar"},
        {true, COLUMN, I, {3}, "arith_mul_scalar_array"},
        // Double column vectors are the solver modules' (here the stand-in),
        // and vecmat's when no other module takes them.
        {true, COLUMN, D, {3}, "mid_scale"},
        {false, COLUMN, D, {3}, "vecmat_mul_column_scalar"},
    };
    for (const auto &c : cases) {
        velm_object *s = keep(make(SCALAR, c.precision, {}, {2}));
        velm_object *a = keep(make(c.kind, c.precision, c.dims, {1, 2, 3}));
        Call call;
        binary(VELM_OP_MUL, c.scalar_first ? s : a, c.scalar_first ? a : s, &call);
        EXPECT_EQ(call.symbol, c.symbol);
        // For this symbol only the choice made by the lookup matters; the call's outcome is not
        // examined.
        if (call.symbol == "mid_scale") continue;
        ASSERT_EQ(call.rc, 0);
        EXPECT_EQ(call.result->kind, c.kind);
        EXPECT_EQ(values(call.result), (std::vector<cd>{2, 4, 6})) << c.symbol;
    }
}

// Reference product in double complex arithmetic.
std::vector<cd> naive(const std::vector<cd> &a, const std::vector<cd> &b, int m, int p, int n)
{
    // The elements start at zero, as the sums below require. All matrices are column-major: a is m
    // x p, b is p x n and the result m x n.
    std::vector<cd> out((size_t)(m * n));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < p; ++k) out[i + m * j] += a[i + m * k] * b[k + p * j];
    return out;
}

// Small whole numbers, real parts from -2 to 2 and imaginary parts from -1 to 2, so that products
// and sums are exact even in float and the order of summation cannot matter. With seed 1, element
// 1 has real part 8 % 5 - 2 = 1 and imaginary part 4 % 4 - 1 = -1, the latter in complex
// precisions only.
std::vector<cd> sample(int n, int precision, int seed)
{
    std::vector<cd> v;
    const bool complex = precision == C || precision == Z;
    for (int k = 0; k < n; ++k)
        v.push_back(cd((k * 7 + seed) % 5 - 2, complex ? (k * 3 + seed) % 4 - 1 : 0));
    return v;
}

TEST_F(Arith, DenseProductsMatchTheDefinitionInEveryPrecision)
{
    // The result kind follows from the operand kinds, not the extents: 1 x 4 times 4 x 3 stays a
    // matrix, while a matrix times a column vector gives a column vector.
    struct {
        int left_kind;
        std::vector<int32_t> left; // rows, cols or a vector length
        int right_kind;
        std::vector<int32_t> right;
        int result_kind;
    } shapes[] = {
        {MATRIX, {3, 4}, MATRIX, {4, 2}, MATRIX}, {MATRIX, {1, 4}, MATRIX, {4, 3}, MATRIX},
        {MATRIX, {3, 4}, MATRIX, {4, 1}, MATRIX}, {MATRIX, {3, 4}, COLUMN, {4}, COLUMN},
        {ROW, {3}, MATRIX, {3, 4}, ROW},          {COLUMN, {2}, ROW, {3}, MATRIX},
    };
    for (int precision : {F, D, C, Z, I, L})
        for (const auto &s : shapes) {
            // Vectors are treated as matrices for the reference product: a row on the left is 1 x
            // p, a column on the left m x 1, a column on the right p x 1. Column 2 times row 3
            // gives m = 2, p = 1, n = 3, the outer product.
            const int m = s.left_kind == ROW ? 1 : s.left[0];
            const int p = s.left_kind == MATRIX ? s.left[1] : s.left_kind == ROW ? s.left[0] : 1;
            const int n = s.right_kind == MATRIX ? s.right[1]
                          : s.right_kind == ROW  ? s.right[0]
                                                 : 1;
            const std::vector<cd> a = sample(m * p, precision, 1), b = sample(p * n, precision, 2);
            Call call;
            binary(VELM_OP_MUL, keep(make(s.left_kind, precision, s.left, a)),
                   keep(make(s.right_kind, precision, s.right, b)), &call);
            ASSERT_EQ(call.rc, 0) << precision << " " << m << "x" << p << "x" << n;
            EXPECT_EQ(call.result->kind, s.result_kind);
            EXPECT_EQ(call.result->precision, precision);
            EXPECT_EQ(values(call.result), naive(a, b, m, p, n))
                << call.symbol << " " << precision << " " << m << "x" << p << "x" << n;
        }
}

TEST_F(Arith, DotProductHasNoConjugationAndDoubleIsTheSolverModules)
{
    Call dot;
    binary(VELM_OP_MUL, keep(make(ROW, C, {2}, {{1, 1}, 2})),
           keep(make(COLUMN, C, {2}, {{1, 1}, 3})), &dot);
    ASSERT_EQ(dot.rc, 0);
    EXPECT_EQ(dot.symbol, "vecmat_dot_row_column");
    // (1 + i)(1 + i) + 2 * 3 = 6 + 2i; conjugating the row would give 8.
    EXPECT_EQ(values(dot.result), (std::vector<cd>{{6, 2}}));
    Call twice;
    binary(VELM_OP_MUL, keep(make(ROW, D, {2}, {1, 2})), keep(make(COLUMN, D, {2}, {1, 2})),
           &twice);
    EXPECT_EQ(twice.symbol, "mid_dot");
}

TEST_F(Arith, ElementwiseOperatorsOnVectorsAndMatrices)
{
    struct {
        int op, kind;
        std::vector<cd> expected;
    } cases[] = {
        {VELM_OP_ADD, ROW, {5, 7, 9}},           {VELM_OP_SUB, COLUMN, {-3, -3, -3}},
        {VELM_OP_ELEM_MUL, COLUMN, {4, 10, 18}}, {VELM_OP_ELEM_DIV, ROW, {4, 2.5, 2}},
        {VELM_OP_ADD, MATRIX, {5, 7, 9}},        {VELM_OP_ELEM_DIV, MATRIX, {4, 2.5, 2}},
    };
    for (const auto &c : cases) {
        const std::vector<int32_t> dims =
            c.kind == MATRIX ? std::vector<int32_t>{3, 1} : std::vector<int32_t>{3};
        // Division takes the operands the other way round, so the quotients 4/1, 5/2 and 6/3 are
        // exact in binary.
        const bool divide = c.op == VELM_OP_ELEM_DIV;
        velm_object *a = keep(
            make(c.kind, D, dims, divide ? std::vector<cd>{4, 5, 6} : std::vector<cd>{1, 2, 3}));
        velm_object *b = keep(
            make(c.kind, D, dims, divide ? std::vector<cd>{1, 2, 3} : std::vector<cd>{4, 5, 6}));
        Call call;
        binary(c.op, a, b, &call);
        ASSERT_EQ(call.rc, 0) << call.symbol;
        EXPECT_EQ(call.result->kind, c.kind);
        EXPECT_EQ(values(call.result), c.expected) << call.symbol;
    }
    Call by_zero;
    CaptureStderr();
    // A single zero divisor fails the whole call, even though the first element, 1 / 1, could be
    // computed.
    binary(VELM_OP_ELEM_DIV, keep(make(MATRIX, I, {1, 2}, {1, 2})),
           keep(make(MATRIX, I, {1, 2}, {1, 0})), &by_zero);
    EXPECT_EQ(GetCapturedStderr(), "vecmat: vecmat_elem_div_dense: division by zero\n");
    EXPECT_EQ(by_zero.rc, -1);
}

// sqrt keeps the floating precisions but gives a double for an integer, and a negative number in a
// complex precision has an imaginary root: -4 gives 2i. length counts elements as an int whatever
// the vector's precision, and an empty vector gives 0.
TEST_F(Arith, SqrtAndLengthAreFoundBySignature)
{
    struct {
        const char *name;
        velm_object *argument;
        int precision;
        cd expected;
    } cases[] = {
        {"sqrt", keep(make(SCALAR, D, {}, {2.25})), D, 1.5},
        {"sqrt", keep(make(SCALAR, F, {}, {4})), F, 2},
        {"sqrt", keep(make_int(I, 9)), D, 3},
        {"sqrt", keep(make(SCALAR, Z, {}, {-4})), Z, {0, 2}},
        {"length", keep(make(ROW, C, {5}, {1, 2, 3, 4, 5})), I, 5},
        {"length", keep(make(COLUMN, L, {0}, {})), I, 0},
    };
    for (const auto &c : cases) {
        Call call;
        function(c.name, c.argument, &call);
        ASSERT_EQ(call.rc, 0) << c.name;
        EXPECT_EQ(call.result->kind, SCALAR);
        EXPECT_EQ(call.result->precision, c.precision) << c.name;
        EXPECT_EQ(values(call.result)[0], c.expected) << c.name;
    }
    Call scalar_length;
    CaptureStderr();
    // No length row takes a scalar. function returns before calling any implementation, so this
    // message comes from the lookup itself.
    function("length", keep(make_int(I, 3)), &scalar_length);
    EXPECT_EQ(GetCapturedStderr(), "Error: length: 1st argument: unexpected data type\n");
    EXPECT_EQ(scalar_length.symbol, "");
}

} // namespace
