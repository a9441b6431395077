// In-process tests of the interpreter against the operator rows of a small
// test module: precision joins, constants, operator dispatch and placement,
// subscripts, element stores, compound assignment, rename and prefer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/var.h"
#include "interp/interp.h"
#include "interp/modifier.h"
#include "interp/precision.h"
#include "syntax_builder.h"
#include "velm/velm.h"

using interptest::syntax_builder;
using testing::HasSubstr;

namespace {

// Builds statements as hand-made syntax trees, executes them in process and checks the status, the
// captured error text and the variables left in the store. The Interp fixture supplies the
// builder, the capture and the store helpers, and run ties them together. The variable store is
// shared by the whole process, so it is emptied around each test, while the operator module is
// loaded once per suite. The Modifiers tests skip statements and call modifier_apply_all on
// objects they own, with positions counted from 0 instead of 1. The PrecisionJoin tests need
// neither store nor module.
constexpr int F = VELM_PREC_FLOAT, D = VELM_PREC_DOUBLE, C = VELM_PREC_COMPLEX,
              Z = VELM_PREC_DOUBLE_COMPLEX, I = VELM_PREC_INT, L = VELM_PREC_LONG;

class Interp : public testing::Test {
protected:
    // Modifiers inherits this static function, so it runs once more for that suite. The stack is
    // therefore initialized again before each load.
    static void SetUpTestSuite()
    {
        init_module_stack();
        ASSERT_EQ(load_modules(INTERP_OPS_DIR), 0);
    }
    // Also clears variables left by tests that ran before in the same process.
    void SetUp() override { var_free_all(); }
    void TearDown() override
    {
        // The temporaries are counted before the store is emptied, so that a leftover is still
        // there to be seen.
        EXPECT_EQ(var_count_temp(), 0) << "a statement left a temporary behind";
        var_free_all();
    }

    // Runs the statement and returns its result, keeping its error lines.
    int run(statement *s)
    {
        // Fetching the text ends the capture, so errors holds the output of this one statement and
        // the next run overwrites it. GoogleTest allows one stderr capture at a time, so calls to
        // run cannot be nested.
        testing::internal::CaptureStderr();
        const int status = execute_statement(s);
        errors = testing::internal::GetCapturedStderr();
        return status;
    }

    // Stores a double vector under the name, replacing an existing variable. The object is handed
    // to the store and is not freed here. Row and column vectors share the u.vector layout, so one
    // copy serves both.
    static void put_doubles(const char *name, std::vector<double> values,
                            int kind = VELM_KIND_COLUMN_VECTOR)
    {
        velm_object *v = kind == VELM_KIND_ROW_VECTOR
                             ? velm_object_new_row_vector(D, int32_t(values.size()))
                             : velm_object_new_column_vector(D, int32_t(values.size()));
        memcpy(v->u.vector.data, values.data(), values.size() * sizeof(double));
        var_free(name);
        var_add(name, v);
    }
    // Gives an empty list for an undefined name, another kind or another precision, so comparing
    // with a non-empty list checks those too. It does not tell rows from columns; tests that care
    // look at the kind.
    static std::vector<double> doubles(const char *name)
    {
        const velm_object *v = var_get(name);
        if (!v || (v->kind != VELM_KIND_COLUMN_VECTOR && v->kind != VELM_KIND_ROW_VECTOR) ||
            v->precision != D)
            return {};
        const auto *data = static_cast<const double *>(v->u.vector.data);
        return {data, data + v->u.vector.length};
    }

    // GoogleTest creates a new fixture object for each test, so the nodes last through all
    // statements of one test and are released after TearDown.
    syntax_builder b;
    std::string errors;
};

TEST(PrecisionJoin, FollowsTheJoinTable)
{
    // Rows: left operand; columns: right operand; entries: common precision.
    const int order[] = {F, D, C, Z, I, L};
    // The table is symmetric. Int with float stays float, but long with float gives double, and
    // long with complex gives double complex.
    const int expected[6][6] = {
        {F, D, C, Z, F, D}, {D, D, Z, Z, D, D}, {C, Z, C, Z, C, Z},
        {Z, Z, Z, Z, Z, Z}, {F, D, C, Z, I, L}, {D, D, Z, Z, L, L},
    };
    for (int a = 0; a < 6; ++a)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(velm::join_precision(order[a], order[c]), expected[a][c]) << a << "," << c;
    // Code 3 has no join with double, and the result is 0 instead of a precision.
    EXPECT_EQ(velm::join_precision(3, D), 0);
}

TEST(PrecisionJoin, WidensObjectsInPlace)
{
    // The conversion rewrites the object behind the same pointer, so s stays valid and is still
    // the test's to free. A negative value shows that the sign survives the widening.
    velm_object *s = velm_object_new_int(-7);
    ASSERT_EQ(velm::convert_precision(s, L), 0);
    EXPECT_EQ(s->precision, L);
    EXPECT_EQ(s->u.scalar.l, -7);
    velm_object_free(s);

    // 2^53 is 9007199254740992 and has an exact double, so plain equality holds. The imaginary
    // part must be set to zero as well.
    s = velm_object_new_long(INT64_C(1) << 53);
    ASSERT_EQ(velm::convert_precision(s, Z), 0);
    EXPECT_EQ(s->u.scalar.z[0], 9007199254740992.0);
    EXPECT_EQ(s->u.scalar.z[1], 0.0);
    velm_object_free(s);

    velm_object range{};
    range.kind = VELM_KIND_RANGE;
    range.precision = I;
    range.u.range = {3, 4, 6};
    // The object must come from the heap because velm_object_free releases it below. The range
    // fields are count, start and end, so {3, 4, 6} stands for 4, 5, 6.
    auto *r = static_cast<velm_object *>(malloc(sizeof(velm_object)));
    *r = range;
    ASSERT_EQ(velm::convert_precision(r, D), 0);
    // Stops here on a wrong kind, since the lines below read the u.vector member of the union.
    ASSERT_EQ(r->kind, VELM_KIND_COLUMN_VECTOR);
    ASSERT_EQ(r->u.vector.length, 3);
    const auto *data = static_cast<const double *>(r->u.vector.data);
    EXPECT_EQ(data[0], 4.0);
    EXPECT_EQ(data[2], 6.0);
    velm_object_free(r);
}

TEST_F(Interp, ConstantsComeBeforeVariables)
{
    // The variable stays in the store with its value 3. An expression that names pi gets the
    // constant, while var_get reads the store directly.
    var_add("pi", velm_object_new_int(3));
    ASSERT_EQ(run(b.assign("a", b.name("pi"))), 0);
    ASSERT_EQ(run(b.assign("c", b.name("i"))), 0);
    ASSERT_EQ(run(b.assign("n", b.name("inf"))), 0);
    ASSERT_EQ(run(b.assign("x", b.name("e"))), 0);
    // Compares all 64 bits, so the constant must be the double nearest to pi. The check of e below
    // allows a few units in the last place.
    EXPECT_EQ(std::bit_cast<uint64_t>(var_get("a")->u.scalar.d), UINT64_C(0x400921FB54442D18));
    EXPECT_EQ(var_get("c")->precision, C);
    EXPECT_EQ(var_get("c")->u.scalar.c[0], 0.0f);
    EXPECT_EQ(var_get("c")->u.scalar.c[1], 1.0f);
    EXPECT_TRUE(std::isinf(var_get("n")->u.scalar.d));
    EXPECT_DOUBLE_EQ(var_get("x")->u.scalar.d, std::exp(1.0));
    EXPECT_EQ(var_get("pi")->u.scalar.i, 3);
}

TEST_F(Interp, ScalarSumsJoinPrecisions)
{
    // Each row gives the expected joined precision with the sum. For example, long 3 plus the
    // float complex constant i becomes double complex (3, 1), and 1 + 2^40 stays long as
    // 1099511627777.
    struct {
        expression *left, *right;
        int precision;
        double re, im;
    } cases[] = {
        {b.i32(2), b.f64(0.5), D, 2.5, 0},
        {b.i32(2), b.f32(0.5f), F, 2.5, 0},
        {b.i64(3), b.f32(0.25f), D, 3.25, 0},
        {b.i64(3), b.name("i"), Z, 3, 1},
        {b.i32(1), b.i64(INT64_C(1) << 40), L, 1099511627777.0, 0},
        {b.f64(1), b.name("i"), Z, 1, 1},
    };
    for (auto &c : cases) {
        ASSERT_EQ(run(b.assign("x", b.binary(VELM_OP_ADD, c.left, c.right))), 0) << errors;
        const velm_object *x = var_get("x");
        // The precision selects the union member read below, so a mismatch has to stop the test
        // first. The switch covers the four precisions that the rows expect.
        ASSERT_EQ(x->precision, c.precision);
        std::complex<double> v;
        switch (x->precision) {
        case F: v = x->u.scalar.s; break;
        case D: v = x->u.scalar.d; break;
        case Z: v = {x->u.scalar.z[0], x->u.scalar.z[1]}; break;
        case L: v = double(x->u.scalar.l); break;
        }
        EXPECT_DOUBLE_EQ(v.real(), c.re);
        EXPECT_DOUBLE_EQ(v.imag(), c.im);
    }
}

TEST_F(Interp, InPlaceRowsNeverChangeNamedOperands)
{
    var_add("a", velm_object_new_double(10));
    // An int against a double makes the join widen this operand. Widening works in place, so it
    // has to be done on something other than the variable itself; the checks on c at the end prove
    // it is still int 4.
    var_add("c", velm_object_new_int(4));
    ASSERT_EQ(run(b.assign("d", b.binary(VELM_OP_SUB, b.name("a"), b.name("c")))), 0) << errors;
    ASSERT_EQ(run(b.assign("m", b.binary(VELM_OP_MUL, b.name("a"), b.name("c")))), 0) << errors;
    // Temporaries on both sides: the in-place result leaves its temporary.
    ASSERT_EQ(run(b.assign("t", b.binary(VELM_OP_SUB, b.binary(VELM_OP_ADD, b.name("a"), b.f64(1)),
                                         b.f64(2)))),
              0);
    // The results are 10 - 4 = 6, 10 * 4 = 40 and (10 + 1) - 2 = 9, while a still reads 10 after
    // serving as left operand three times.
    EXPECT_EQ(var_get("d")->u.scalar.d, 6.0);
    EXPECT_EQ(var_get("m")->u.scalar.d, 40.0);
    EXPECT_EQ(var_get("t")->u.scalar.d, 9.0);
    EXPECT_EQ(var_get("a")->u.scalar.d, 10.0);
    EXPECT_EQ(var_get("c")->precision, I);
    EXPECT_EQ(var_get("c")->u.scalar.i, 4);
}

TEST_F(Interp, RefusedOperatorsReportAndLeaveTheTarget)
{
    put_doubles("v", {1, 2});
    put_doubles("w", {1, 2, 3});
    // A known value in the target: after each refused statement x must still be 5.
    var_add("x", velm_object_new_int(5));
    // The zero divisor is the right operand of DIV but the left one of SOLVE. 7 % 2.0 fails the
    // integer check, whereas 7 % 2 passes it and then finds no module function.
    struct {
        expression *e;
        const char *message;
    } cases[] = {
        {b.binary(VELM_OP_DIV, b.name("v"), b.i32(2)), "illegal operator on vector and scalar"},
        {b.binary(VELM_OP_DIV, b.i32(1), b.i32(0)), "division by zero"},
        {b.binary(VELM_OP_SOLVE, b.i32(0), b.i32(1)), "division by zero"},
        {b.binary(VELM_OP_MOD, b.i32(7), b.f64(2)), "operands must be integers: \"%\" operator"},
        {b.binary(VELM_OP_ELEM_MUL, b.i32(7), b.i32(2)), "illegal operator on scalars"},
        {b.binary(VELM_OP_MUL, b.name("v"), b.name("v")), "vectors are of the same type"},
        {b.binary(VELM_OP_ADD, b.name("v"), b.name("w")), "vector size mismatch"},
        {b.binary(VELM_OP_ADD, b.name("v"), b.unary(VELM_OP_TRANSPOSE, b.name("v"))),
         "vector type mismatch"},
        {b.binary(VELM_OP_ADD, b.name("nothing"), b.i32(1)), "undefined variable: nothing"},
        {b.binary(VELM_OP_MOD, b.i32(7), b.i32(2)),
         "FATAL: no appropriate module function for scalar % scalar"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(run(b.assign("x", c.e)), -1);
        EXPECT_THAT(errors, HasSubstr(c.message));
        EXPECT_EQ(var_get("x")->u.scalar.i, 5);
    }
    // Runs the first case again, because the same statement also prints a second message that
    // names the kinds of both operands.
    EXPECT_EQ(run(b.assign("x", b.binary(VELM_OP_DIV, b.name("v"), b.i32(2)))), -1);
    EXPECT_THAT(errors,
                HasSubstr("FATAL: no appropriate module function for column vector / scalar"));
    // A module failure is the module's to report; the target stays.
    EXPECT_EQ(run(b.assign("x", b.binary(VELM_OP_DIV, b.i32(1), b.i32(2)))), -1);
    EXPECT_EQ(var_get("x")->u.scalar.i, 5);
}

TEST_F(Interp, ModifiersApplyWhenStored)
{
    put_doubles("v", {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(run(b.assign("n", b.unary(VELM_OP_NEGATE, b.name("v")))), 0) << errors;
    // The stored values are already negated, so no pending sign is left for a reader of the
    // variable to apply.
    EXPECT_EQ(doubles("n"), (std::vector<double>{-1, -2, -3, -4, -5, -6}));
    ASSERT_EQ(run(b.assign("t", b.unary(VELM_OP_TRANSPOSE, b.name("v")))), 0);
    EXPECT_EQ(var_get("t")->kind, VELM_KIND_ROW_VECTOR);
    // v[2:5][2:3] selects the elements 3 and 4.
    auto *inner = b.subscripted(b.name("v"), {b.range(b.i32(2), b.i32(5))});
    // Indices start at 1 and both bounds are included. v[2:5] is {2, 3, 4, 5}, and positions 2 to
    // 3 of that are {3, 4}, so the outer subscript counts within the inner result and not within
    // v.
    ASSERT_EQ(run(b.assign("s", b.subscripted(inner, {b.range(b.i32(2), b.i32(3))}))), 0) << errors;
    EXPECT_EQ(doubles("s"), (std::vector<double>{3, 4}));
    // Omitted and reversed bounds take the dimension's first or last index.
    ASSERT_EQ(run(b.assign("s", b.subscripted(b.name("v"), {b.range(b.i32(5), b.i32(-1))}))), 0);
    // The end bound -1 becomes the last index, 6, so 5:-1 selects two elements.
    EXPECT_EQ(doubles("s"), (std::vector<double>{5, 6}));
    ASSERT_EQ(run(b.assign("s", b.subscripted(b.name("v"), {b.range(b.i32(0), b.i32(2))}))), 0);
    // The start bound 0 becomes the first index, so 0:2 reads as 1:2.
    EXPECT_EQ(doubles("s"), (std::vector<double>{1, 2}));
    // A single integer index yields a scalar, not a vector of length one.
    ASSERT_EQ(run(b.assign("s", b.subscripted(b.name("v"), {b.i32(4)}))), 0);
    EXPECT_EQ(var_get("s")->kind, VELM_KIND_SCALAR);
    EXPECT_EQ(var_get("s")->u.scalar.d, 4.0);
}

TEST_F(Interp, BadSubscriptsAreRefused)
{
    put_doubles("v", {1, 2, 3});
    var_add("k", velm_object_new_int(1));
    // The indices 0 and 4 lie just outside 1 to 3. As a plain index 0 is refused, although as the
    // start of a range it means the first element. The double 1.0 is refused for its precision
    // even though its value is whole.
    struct {
        expression *index;
        const char *message;
    } cases[] = {
        {b.i32(0), "1st dimension: subscript index out of range"},
        {b.i32(4), "1st dimension: subscript index out of range"},
        {b.f64(1), "invalid precision for subscript: double"},
        {b.unary(VELM_OP_TRANSPOSE, b.range(b.i32(1), b.i32(2))),
         "invalid object type for subscript: row vector"},
        // A reversed range selects nothing.
        {b.range(b.i32(3), b.i32(2)), "1st dimension: subscript index out of range"},
    };
    for (auto &c : cases) {
        EXPECT_EQ(run(b.assign("x", b.subscripted(b.name("v"), {c.index}))), -1);
        EXPECT_THAT(errors, HasSubstr(c.message));
        // The name x was not defined before, so a refused statement must not create it.
        EXPECT_EQ(var_get("x"), nullptr);
    }
    EXPECT_EQ(run(b.assign("x", b.subscripted(b.name("k"), {b.i32(1)}))), -1);
    EXPECT_THAT(errors, HasSubstr("cannot apply subscript to scalar"));
    // A vector takes one index; the second is refused although both values are in range.
    EXPECT_EQ(run(b.assign("x", b.subscripted(b.name("v"), {b.i32(1), b.i32(1)}))), -1);
    EXPECT_THAT(errors, HasSubstr("cannot apply 2-dimensional subscript to vector"));
}

TEST_F(Interp, ElementStoresCheckPrecisionAndShape)
{
    put_doubles("x", {1, 2, 3, 4});
    put_doubles("r", {7, 8, 9}, VELM_KIND_ROW_VECTOR);
    put_doubles("c", {7, 8, 9});
    // Builds an index list that is not tied to x, so the stores to r and to the undefined name
    // below use it as well.
    auto x_at = [&](std::initializer_list<expression *> i) { return b.sub(i); };

    ASSERT_EQ(run(b.assign("x", b.f64(5), ASSIGN_PLAIN, x_at({b.i32(2)}))), 0) << errors;
    EXPECT_EQ(doubles("x"), (std::vector<double>{1, 5, 3, 4}));
    // An element store does not convert its value: an int is refused for a double element,
    // although a sum of the two would have widened it.
    EXPECT_EQ(run(b.assign("x", b.i32(5), ASSIGN_PLAIN, x_at({b.i32(2)}))), -1);
    EXPECT_THAT(errors, HasSubstr("*** precision mismatch"));
    // One scalar is not spread over a range of three elements.
    EXPECT_EQ(run(b.assign("x", b.f64(0), ASSIGN_PLAIN, x_at({b.range(b.i32(1), b.i32(3))}))), -1);
    EXPECT_THAT(errors, HasSubstr("1st dimension: subscript size mismatch"));
    // The row vector has the right length, 3, but x is a column vector, so the orientation alone
    // makes the shapes differ.
    EXPECT_EQ(run(b.assign("x", b.name("r"), ASSIGN_PLAIN, x_at({b.range(b.i32(1), b.i32(3))}))),
              -1);
    EXPECT_THAT(errors, HasSubstr("1st dimension: subscript size mismatch"));
    // The refused stores must leave no partial write behind; x still has the 5 from the first
    // store.
    EXPECT_EQ(doubles("x"), (std::vector<double>{1, 5, 3, 4}));

    ASSERT_EQ(run(b.assign("x", b.unary(VELM_OP_NEGATE, b.name("c")), ASSIGN_PLAIN,
                           x_at({b.range(b.i32(2), b.i32(4))}))),
              0);
    // The negation of c is applied before the elements are copied in, so positions 2 to 4 receive
    // -7, -8 and -9.
    EXPECT_EQ(doubles("x"), (std::vector<double>{1, -7, -8, -9}));
    // x[1:3] = x[2:4] reads a snapshot of x.
    ASSERT_EQ(run(b.assign("x", b.subscripted(b.name("x"), {b.range(b.i32(2), b.i32(4))}),
                           ASSIGN_PLAIN, x_at({b.range(b.i32(1), b.i32(3))}))),
              0);
    // Source and target overlap here. Copying in place from the last element backwards would
    // spread -9 over the whole vector.
    EXPECT_EQ(doubles("x"), (std::vector<double>{-7, -8, -9, -9}));
    // A row vector target takes a transposed column vector.
    ASSERT_EQ(run(b.assign("r", b.unary(VELM_OP_TRANSPOSE, b.name("c")), ASSIGN_PLAIN,
                           x_at({b.range(b.i32(1), b.i32(3))}))),
              0)
        << errors;
    // An element store needs an existing variable, unlike a plain assignment, which creates its
    // target.
    EXPECT_EQ(run(b.assign("nothing", b.f64(1), ASSIGN_PLAIN, x_at({b.i32(1)}))), -1);
    EXPECT_THAT(errors, HasSubstr("undefined variable: nothing"));
}

TEST_F(Interp, CompoundAssignment)
{
    var_add("x", velm_object_new_double(1.5));
    // Compound assignment joins precisions as a binary operator does: 1.5 + int 2 gives the double
    // 3.5, and times 2 gives 7.
    ASSERT_EQ(run(b.assign("x", b.i32(2), ASSIGN_ADD)), 0) << errors;
    EXPECT_EQ(var_get("x")->u.scalar.d, 3.5);
    ASSERT_EQ(run(b.assign("x", b.i32(2), ASSIGN_MUL)), 0) << errors;
    EXPECT_EQ(var_get("x")->u.scalar.d, 7.0);
    // The old value is an operand, so an undefined target is an error here.
    EXPECT_EQ(run(b.assign("y", b.i32(1), ASSIGN_ADD)), -1);
    EXPECT_THAT(errors, HasSubstr("undefined variable: y"));

    put_doubles("v", {1, 2, 3});
    // Only the selected element takes part: 2 + 10 = 12, and its neighbours keep their values. The
    // right side is a double to match the vector.
    ASSERT_EQ(run(b.assign("v", b.f64(10), ASSIGN_ADD, b.sub({b.i32(2)}))), 0) << errors;
    EXPECT_EQ(doubles("v"), (std::vector<double>{1, 12, 3}));
    put_doubles("w", {5, 6});
    ASSERT_EQ(run(b.assign("v", b.name("w"), ASSIGN_ADD, b.sub({b.range(b.i32(2), b.i32(3))}))), 0)
        << errors;
    // The range 2:3 is read, added to w element by element and written back: 12 + 5 = 17 and 3 + 6
    // = 9.
    EXPECT_EQ(doubles("v"), (std::vector<double>{1, 17, 9}));
}

TEST_F(Interp, RangesAndCubicArrays)
{
    // The bounds may differ in precision, here int and long. Both ends count, so 3:5 has three
    // elements.
    ASSERT_EQ(run(b.assign("r", b.range(b.i32(3), b.i64(5)))), 0) << errors;
    const velm_object *r = var_get("r");
    EXPECT_EQ(r->kind, VELM_KIND_RANGE);
    EXPECT_EQ(r->u.range.count, 3);
    // A reversed range is a valid value with count 0; it is refused when used as a subscript.
    ASSERT_EQ(run(b.assign("e", b.range(b.i32(5), b.i32(3)))), 0);
    EXPECT_EQ(var_get("e")->u.range.count, 0);
    EXPECT_EQ(run(b.assign("f", b.range(b.f64(2), b.i32(3)))), -1);
    EXPECT_THAT(errors, HasSubstr("the start of range must be a scalar integer"));
    // The 2nd element of 3:5 is 4. It is read as an int although the end bound was a long.
    ASSERT_EQ(run(b.assign("s", b.subscripted(b.name("r"), {b.i32(2)}))), 0);
    EXPECT_EQ(var_get("s")->u.scalar.i, 4);

    // Two layers of 1 x 3 (column vectors), then the 2nd layer's 2nd and 3rd element.
    put_doubles("a", {1, 2, 3});
    put_doubles("c", {4, 5, 6});
    // Each item becomes one layer. A column vector of length 3 fills a layer of 1 x 3, which gives
    // the dimensions 2, 1 and 3.
    ASSERT_EQ(run(b.assign("k", b.list(EXPR_LAYER_LIST, {b.name("a"), b.name("c")}))), 0) << errors;
    const velm_object *k = var_get("k");
    ASSERT_EQ(k->kind, VELM_KIND_CUBIC_ARRAY);
    EXPECT_EQ(k->u.cubic.d0, 2);
    EXPECT_EQ(k->u.cubic.d1, 1);
    EXPECT_EQ(k->u.cubic.d2, 3);
    ASSERT_EQ(run(b.assign("s", b.subscripted(b.name("k"),
                                              {b.i32(2), b.i32(1), b.range(b.i32(2), b.i32(3))}))),
              0)
        << errors;
    const velm_object *s = var_get("s");
    // The result stays a cubic array even though two of its three dimensions were given as single
    // indices.
    ASSERT_EQ(s->kind, VELM_KIND_CUBIC_ARRAY);
    EXPECT_EQ(static_cast<const double *>(s->u.cubic.data)[0], 5.0);
    EXPECT_EQ(static_cast<const double *>(s->u.cubic.data)[1], 6.0);
    // The int 1 is reported for its precision although its size is wrong too. The double 1 below
    // agrees in precision, so there the size is what fails.
    EXPECT_EQ(run(b.assign("k", b.list(EXPR_LAYER_LIST, {b.name("a"), b.i32(1)}))), -1);
    EXPECT_THAT(errors, HasSubstr("precision mismatch in cubic array elements"));
    EXPECT_EQ(run(b.assign("k", b.list(EXPR_LAYER_LIST, {b.name("a"), b.f64(1)}))), -1);
    EXPECT_THAT(errors, HasSubstr("size mismatch in cubic array construction"));
}

TEST_F(Interp, BracesNeedTheDenseFormat)
{
    // The two ints would be acceptable elements; it is the lookup of the format table that makes
    // the statement fail.
    EXPECT_EQ(run(b.assign("x", b.list(EXPR_STACK_LIST, {b.i32(1), b.i32(2)}))), -1);
    EXPECT_THAT(errors, HasSubstr("velm_find_format_proc_table() failed (fatal)"));
}

TEST_F(Interp, RenameAndPrefer)
{
    var_add("a", velm_object_new_int(1));
    var_add("b", velm_object_new_int(2));
    // The target name is already taken, so its old value 2 has to give way to 1, and the source
    // name must vanish.
    ASSERT_EQ(run(b.rename("a", "b")), 0);
    EXPECT_EQ(var_get("a"), nullptr);
    EXPECT_EQ(var_get("b")->u.scalar.i, 1);
    // Renaming to the same name must keep the value. Dropping the target first would destroy the
    // source with it.
    ASSERT_EQ(run(b.rename("b", "b")), 0);
    EXPECT_EQ(var_get("b")->u.scalar.i, 1);
    // The first rename removed a, so it is now an undefined source.
    EXPECT_EQ(run(b.rename("a", "c")), -1);
    EXPECT_THAT(errors, HasSubstr("undefined variable: a"));
    EXPECT_EQ(run(b.prefer("no_such_module")), -1);
    EXPECT_THAT(errors, HasSubstr("module not found: no_such_module"));
    EXPECT_EQ(run(b.prefer("interp_ops")), 0);
}

// The exported modifier functions as modules call them: subscripts of
// vectors, ranges and cubic arrays, and the unary operators in their order.
class Modifiers : public Interp {
protected:
    // Turns pairs into a position list in the given order, duplicates included. {1, 3} is a range
    // with both ends, and {3, point} is the single position 3.
    static clist *positions(std::initializer_list<std::pair<int32_t, int32_t>> nodes)
    {
        clist *list = clist_new();
        for (auto [start, end] : nodes)
            if (end == point)
                clist_append_point(list, start);
            else
                clist_append_range(list, start, end);
        return list;
    }
    // Marks a pair as a single position. It cannot be -1, because an end of -1 already means up to
    // the last element.
    static constexpr int32_t point = INT32_MIN;

    // Like put_doubles, but the object does not enter the store; the test owns it and must free
    // it.
    static velm_object *doubles_object(std::vector<double> values, int kind)
    {
        velm_object *v = kind == VELM_KIND_ROW_VECTOR
                             ? velm_object_new_row_vector(D, int32_t(values.size()))
                             : velm_object_new_column_vector(D, int32_t(values.size()));
        memcpy(v->u.vector.data, values.data(), values.size() * sizeof(double));
        return v;
    }
    // Needs start <= end, as the count is computed without a check: 10 to 14 gives 5. The zeroed
    // heap block lets velm_object_free release the result.
    static velm_object *range_object(int32_t start, int32_t end)
    {
        auto *r = static_cast<velm_object *>(calloc(1, sizeof(velm_object)));
        r->kind = VELM_KIND_RANGE;
        r->precision = I;
        r->u.range = {end - start + 1, start, end};
        return r;
    }
    // Elements of a scalar, vector or cubic array as doubles.
    static std::vector<double> elements_of(const velm_object *o)
    {
        // The first factor is widened so that the product is formed in 64 bits. A range has no
        // element storage and must not be passed here.
        const int64_t n = o->kind == VELM_KIND_SCALAR ? 1
                          : o->kind == VELM_KIND_CUBIC_ARRAY
                              ? int64_t(o->u.cubic.d0) * o->u.cubic.d1 * o->u.cubic.d2
                              : o->u.vector.length;
        // The members of a union share one address, so the address of u.scalar serves whichever
        // precision is read.
        const void *data = o->kind == VELM_KIND_SCALAR        ? &o->u.scalar
                           : o->kind == VELM_KIND_CUBIC_ARRAY ? o->u.cubic.data
                                                              : o->u.vector.data;
        std::vector<double> out;
        // Whatever is not int is read as double, so objects of other precisions must not be
        // passed.
        for (int64_t k = 0; k < n; ++k)
            out.push_back(o->precision == I ? static_cast<const int32_t *>(data)[k]
                                            : static_cast<const double *>(data)[k]);
        return out;
    }

    // Applies the modifier, keeping both output streams.
    velm_object *apply(velm_object *object, modifier *mod)
    {
        // Both streams are needed, because the modifier functions write their trace to stdout and
        // their errors to stderr.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        // The result is a separate object or null. The caller frees it and keeps ownership of both
        // object and mod.
        velm_object *result = modifier_apply_all(object, mod);
        errors = testing::internal::GetCapturedStderr();
        trace = testing::internal::GetCapturedStdout();
        return result;
    }
    std::string trace;
};

TEST_F(Modifiers, SubscriptsOfVectorsRangesAndCubicArrays)
{
    const std::vector<double> row = {10, 20, 30, 40, 50};
    // For a case with a message, kind, precision and values are not compared, so those rows hold
    // zeros and an empty list.
    struct Case {
        velm_object *source;
        std::vector<clist *> lists;
        int kind, precision;
        std::vector<double> values; // empty with a message
        const char *message;
    };
    // With row as source, positions 1 to 3 give 20, 30, 40, and the points 3, 1, 1 give 40, 20,
    // 20, so order and repeats are kept. One point yields a scalar. A stretch of a range becomes
    // an int column vector, not a range. Position 5 is one past the end, and an empty list is
    // refused with the same message.
    const Case cases[] = {
        {doubles_object(row, VELM_KIND_ROW_VECTOR),
         {positions({{1, 3}})},
         VELM_KIND_ROW_VECTOR,
         D,
         {20, 30, 40},
         ""},
        {doubles_object(row, VELM_KIND_ROW_VECTOR),
         {positions({{3, point}, {1, point}, {1, point}})},
         VELM_KIND_ROW_VECTOR,
         D,
         {40, 20, 20},
         ""},
        {doubles_object(row, VELM_KIND_COLUMN_VECTOR),
         {positions({{4, point}})},
         VELM_KIND_SCALAR,
         D,
         {50},
         ""},
        {doubles_object(row, VELM_KIND_COLUMN_VECTOR),
         {positions({{2, -1}})},
         VELM_KIND_COLUMN_VECTOR,
         D,
         {30, 40, 50},
         ""},
        {range_object(10, 14), {positions({{2, point}})}, VELM_KIND_SCALAR, I, {12}, ""},
        {range_object(10, 14),
         {positions({{0, point}, {4, point}})},
         VELM_KIND_COLUMN_VECTOR,
         I,
         {10, 14},
         ""},
        {range_object(10, 14), {positions({{1, 2}})}, VELM_KIND_COLUMN_VECTOR, I, {11, 12}, ""},
        {doubles_object(row, VELM_KIND_COLUMN_VECTOR),
         {positions({{5, point}})},
         0,
         0,
         {},
         "subscript out of range"},
        {doubles_object(row, VELM_KIND_COLUMN_VECTOR),
         {positions({})},
         0,
         0,
         {},
         "subscript out of range"},
        {doubles_object(row, VELM_KIND_COLUMN_VECTOR),
         {positions({{0, point}}), positions({{0, point}})},
         0,
         0,
         {},
         "invalid subscript size"},
        {velm_object_new_double(1),
         {positions({{0, point}})},
         0,
         0,
         {},
         "cannot apply subscript to scalar"},
    };
    for (const Case &c : cases) {
        modifier *mod = modifier_new();
        mod->count = int32_t(c.lists.size());
        // The lists now belong with the modifier; the test does not release them itself.
        for (size_t d = 0; d < c.lists.size(); ++d) mod->lists[d] = c.lists[d];
        velm_object *result = apply(c.source, mod);
        // Holds for refused subscripts as well, since the trace line is written in either case.
        EXPECT_THAT(trace, HasSubstr("modifier_apply_subscript(0x"));
        if (*c.message) {
            EXPECT_EQ(result, nullptr);
            // Compares the whole text, so a second error line would fail the test.
            EXPECT_EQ(errors, std::string("Error: ") + c.message + "\n");
        } else if (!result) {
            // Records the failure without leaving the function, so the modifier and source are
            // still freed and the remaining cases run.
            ADD_FAILURE() << errors;
        } else {
            EXPECT_EQ(result->kind, c.kind);
            EXPECT_EQ(result->precision, c.precision);
            EXPECT_EQ(elements_of(result), c.values);
            velm_object_free(result);
        }
        modifier_free(mod);
        velm_object_free(c.source);
    }

    // A 2 x 3 x 4 cubic array at {1}, {0:2}, {3} is a 1 x 3 x 1 cubic array.
    velm_object *cube = velm_object_new_cubic_array(I, 2, 3, 4);
    // Each element holds its own offset, so the values read back show which places were copied. A
    // layer spans 12 elements and the middle position varies fastest, which is why the three
    // results are neighbours.
    for (int32_t k = 0; k < 24; ++k) static_cast<int32_t *>(cube->u.cubic.data)[k] = k;
    modifier *mod = modifier_new();
    mod->count = 3;
    mod->lists[0] = positions({{1, point}});
    mod->lists[1] = positions({{0, 2}});
    mod->lists[2] = positions({{3, point}});
    velm_object *part = apply(cube, mod);
    ASSERT_NE(part, nullptr) << errors;
    EXPECT_EQ(part->kind, VELM_KIND_CUBIC_ARRAY);
    EXPECT_EQ(part->u.cubic.d0, 1);
    EXPECT_EQ(part->u.cubic.d1, 3);
    EXPECT_EQ(part->u.cubic.d2, 1);
    // Element (1, b, 3) sits at 1*3*4 + 3*3 + b.
    EXPECT_EQ(elements_of(part), (std::vector<double>{21, 22, 23}));
    velm_object_free(part);
    modifier_free(mod);
    velm_object_free(cube);
}

TEST_F(Modifiers, UnaryOperatorsRunOnceInTheirOrder)
{
    velm_object *x = velm_object_new_double(2.5);
    modifier *mod = modifier_new();

    // Nothing recorded: a copy at a new address.
    velm_object *copy = apply(x, mod);
    ASSERT_NE(copy, nullptr);
    // A separate object lets the caller free the result without regard to which operators were
    // recorded.
    EXPECT_NE(copy, x);
    EXPECT_EQ(copy->u.scalar.d, 2.5);
    velm_object_free(copy);

    mod->negate = 1;
    velm_object *negated = apply(x, mod);
    ASSERT_NE(negated, nullptr) << errors;
    EXPECT_EQ(negated->u.scalar.d, -2.5);
    EXPECT_EQ(x->u.scalar.d, 2.5);
    // Equal first and last positions mean that the negation is not traced a second time.
    EXPECT_EQ(trace.find("modifier_apply_negate(0x"), trace.rfind("modifier_apply_negate(0x"));
    velm_object_free(negated);

    // Conjugate and transpose together ask for the conjugate transpose row
    // alone, which the test module lacks.
    mod->negate = 0;
    // Both flags are set at once on a modifier that has already been applied, after its negate
    // flag was cleared.
    mod->conjugate = mod->transpose = 1;
    EXPECT_EQ(apply(x, mod), nullptr);
    EXPECT_EQ(errors,
              "Error: FATAL: no appropriate module function for conjugate transpose (scalar)\n");
    EXPECT_THAT(trace, HasSubstr("modifier_apply_conjugate_transpose(0x"));
    // The search text includes the full prefix, because the conjugate transpose name also ends in
    // "transpose(". There must be no fallback to two separate steps.
    EXPECT_THAT(trace, testing::Not(HasSubstr("modifier_apply_transpose(")));
    EXPECT_THAT(trace, testing::Not(HasSubstr("modifier_apply_complex_conjugate(")));
    modifier_free(mod);
    velm_object_free(x);

    // An in-place row works on a copy.
    velm_object *z = velm_object_new_complex(1, 2);
    mod = modifier_new();
    mod->conjugate = 1;
    velm_object *conjugated = apply(z, mod);
    ASSERT_NE(conjugated, nullptr) << errors;
    EXPECT_NE(conjugated, z);
    // The conjugate of 1 + 2i is 1 - 2i, while the source keeps its imaginary part of 2.
    EXPECT_EQ(conjugated->u.scalar.c[1], -2.0f);
    EXPECT_EQ(z->u.scalar.c[1], 2.0f);
    velm_object_free(conjugated);
    modifier_free(mod);
    velm_object_free(z);

    // A range is negated as an int column vector; the range stays.
    velm_object *range = range_object(10, 12);
    mod = modifier_new();
    mod->negate = 1;
    velm_object *vector = apply(range, mod);
    ASSERT_NE(vector, nullptr) << errors;
    EXPECT_EQ(vector->kind, VELM_KIND_COLUMN_VECTOR);
    EXPECT_EQ(vector->precision, I);
    EXPECT_EQ(elements_of(vector), (std::vector<double>{-10, -11, -12}));
    // The elements were written to a new vector, so the same range can serve again below.
    EXPECT_EQ(range->kind, VELM_KIND_RANGE);
    velm_object_free(vector);
    mod->negate = 0;
    mod->conjugate = 1;
    vector = apply(range, mod);
    ASSERT_NE(vector, nullptr) << errors;
    EXPECT_EQ(vector->kind, VELM_KIND_COLUMN_VECTOR);
    // Conjugating ints changes no value, yet the result is still a column vector and not a range.
    EXPECT_EQ(elements_of(vector), (std::vector<double>{10, 11, 12}));
    velm_object_free(vector);
    modifier_free(mod);
    velm_object_free(range);
}

} // namespace
