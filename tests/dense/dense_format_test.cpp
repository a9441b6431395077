// The dense column-major storage format's operations, in-process, through
// the table the array module registers.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>
#include <cstdlib>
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
using velmtest::elements;
using velmtest::fill;
using velmtest::values;

constexpr int F = VELM_PREC_FLOAT, D = VELM_PREC_DOUBLE, C = VELM_PREC_COMPLEX,
              Z = VELM_PREC_DOUBLE_COMPLEX, I = VELM_PREC_INT, L = VELM_PREC_LONG;

std::vector<cd> ramp(int n)
{
    // Each value equals its column-major index, so a test can tell from a value where it was
    // stored.
    std::vector<cd> v;
    for (int k = 0; k < n; ++k) v.push_back(k);
    return v;
}

// An index list of single positions (0-based) or, with a second argument,
// one range.
clist *list(std::vector<int32_t> points)
{
    clist *l = clist_new();
    for (int32_t p : points) clist_append_point(l, p);
    return l;
}

// Both ends are included: range(1, 2) selects positions 1 and 2.
clist *range(int32_t start, int32_t end)
{
    clist *l = clist_new();
    clist_append_range(l, start, end);
    return l;
}

// Looks the format up by name after loading the module and calls its operations through procs_.
// Objects and lists registered with keep() or matrix() stay alive until TearDown, so a test that
// stops at a failed ASSERT still has them freed.
class Dense : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The module stack is set up before anything is loaded onto it. What loading prints to
        // standard output is captured and dropped.
        CaptureStdout();
        init_module_stack();
        EXPECT_EQ(load_modules((std::string(VELM_ODD_MODULES) + "/dense").c_str()), 0);
        GetCapturedStdout();
        id_ = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
        // A failed lookup ends SetUp here, before the id is used to fetch the table, and gtest
        // then skips the test body.
        ASSERT_GE(id_, 0);
        procs_ = velm_find_format_proc_table(id_);
    }
    void TearDown() override
    {
        CaptureStdout();
        for (velm_object *o : owned_) velm_object_free(o);
        for (clist *l : lists_) clist_free(l);
        GetCapturedStdout();
    }

    // The object is created first and proc_new then gives it storage, which has to exist before
    // fill() writes the elements. The fixture frees the result. ASSERT cannot be used here because
    // the function returns a value.
    velm_object *matrix(int precision, int32_t rows, int32_t cols, const std::vector<cd> &v)
    {
        velm_object *m = velm_object_new_matrix(precision, id_, rows, cols);
        EXPECT_EQ(procs_->proc_new(m), 0);
        owned_.push_back(m);
        fill(m, v);
        return m;
    }
    // Null passes through unregistered, so a call that may fail can be wrapped directly and its
    // result checked afterwards.
    velm_object *keep(velm_object *o)
    {
        if (o) owned_.push_back(o);
        return o;
    }
    clist *keep(clist *l)
    {
        lists_.push_back(l);
        return l;
    }

    int id_ = -1;
    const format_proc_table *procs_ = nullptr;
    std::vector<velm_object *> owned_;
    std::vector<clist *> lists_;
};

TEST_F(Dense, SlotsTheFormatOffers)
{
    EXPECT_EQ(std::string(velm_find_format_name(id_)), "VELM:dense (column major)");
    // The casts to void * bring slots of different function types into one list.
    for (auto slot :
         {(void *)procs_->proc_new, (void *)procs_->proc_recv, (void *)procs_->proc_send,
          (void *)procs_->proc_free, (void *)procs_->proc_dup, (void *)procs_->proc_pconv,
          (void *)procs_->proc_assign, (void *)procs_->proc_subscript, (void *)procs_->proc_pprint})
        EXPECT_NE(slot, nullptr);
}

TEST_F(Dense, NewIsZeroAndDuplicatesCopyOnlyWhenAsked)
{
    // Created without matrix(), which would overwrite the initial zeros that are checked here.
    velm_object *m = velm_object_new_matrix(Z, id_, 2, 3);
    ASSERT_EQ(procs_->proc_new(m), 0);
    keep(m);
    EXPECT_EQ(values(m), std::vector<cd>(6, 0));
    fill(m, {{1, 1}, 2, 3, 4, 5, {6, -6}});
    CaptureStdout();
    velm_object *copy = keep(velm_object_duplicate(m, 1));
    velm_object *shape = keep(velm_object_duplicate(m, 0));
    GetCapturedStdout();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(shape, nullptr);
    // Without this check, two objects sharing one element array would also pass the comparison of
    // values.
    EXPECT_NE(elements(copy), elements(m));
    EXPECT_EQ(values(copy), values(m));
    EXPECT_EQ(shape->u.matrix.rows, 2);
    EXPECT_EQ(shape->u.matrix.cols, 3);
    EXPECT_EQ(shape->format_id, id_);
}

TEST_F(Dense, PrecisionIsWidenedAlongTheJoinOnly)
{
    struct {
        int from, to;
        bool widens;
    } cases[] = {
        {I, L, true},  {I, F, true},  {I, D, true},  {I, C, true},  {I, Z, true},  {L, D, true},
        {L, Z, true},  {F, D, true},  {F, C, true},  {F, Z, true},  {D, Z, true},  {C, Z, true},
        {D, F, false}, {L, I, false}, {Z, C, false}, {D, C, false}, {L, F, false},
    };
    for (const auto &c : cases) {
        const bool complex = c.from == C || c.from == Z;
        // Small whole numbers are exact in every precision of the table, so the comparisons need
        // no tolerance. Only complex sources get an imaginary part.
        const std::vector<cd> v = {complex ? cd(1, -1) : cd(1), -2, 3};
        velm_object *m = matrix(c.from, 1, 3, v);
        CaptureStderr();
        const int rc = procs_->proc_pconv(m, c.to);
        const std::string err = GetCapturedStderr();
        // A refused conversion must leave the elements alone; m->precision still names the old
        // precision when they are read back.
        if (!c.widens) {
            EXPECT_EQ(rc, -1) << c.from << " to " << c.to;
            EXPECT_NE(err.find("array: proc_pconv:"), std::string::npos) << err;
            EXPECT_EQ(values(m), v);
            continue;
        }
        ASSERT_EQ(rc, 0) << c.from << " to " << c.to;
        m->precision = c.to; // the server's part
        EXPECT_EQ(values(m), v) << c.from << " to " << c.to;
    }
}

TEST_F(Dense, SubscriptGivesAScalarVectorOrMatrix)
{
    velm_object *m = matrix(L, 3, 4, ramp(12)); // element (i, j) = i + 3j
    // The shape of the selection decides the kind: one by one is a scalar, a single row or column
    // a vector, anything else a matrix. Positions are taken in list order, column by column: rows
    // {2, 0} of columns {3, 1} give 2+9=11, 0+9=9, 2+3=5 and 0+3=3. A repeated position repeats
    // its element.
    struct {
        std::vector<int32_t> rows, cols;
        int kind;
        std::vector<cd> expected;
    } cases[] = {
        {{1}, {2}, VELM_KIND_SCALAR, {7}},
        {{0}, {0, 1, 2, 3}, VELM_KIND_ROW_VECTOR, {0, 3, 6, 9}},
        {{0, 1, 2}, {1}, VELM_KIND_COLUMN_VECTOR, {3, 4, 5}},
        {{2, 0}, {3, 1}, VELM_KIND_MATRIX, {11, 9, 5, 3}},
        {{1, 1}, {0}, VELM_KIND_COLUMN_VECTOR, {1, 1}},
    };
    for (const auto &c : cases) {
        clist *lists[2] = {keep(list(c.rows)), keep(list(c.cols))};
        velm_object *s = keep(procs_->proc_subscript(m, lists));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, c.kind);
        EXPECT_EQ(s->precision, L);
        EXPECT_EQ(values(s), c.expected);
        if (c.kind == VELM_KIND_MATRIX) {
            EXPECT_EQ(s->format_id, id_);
        }
    }
    // Rows 1 to 2 of columns 2 to 3: 1+6=7, 2+6=8, 1+9=10, 2+9=11.
    clist *ranged[2] = {keep(range(1, 2)), keep(range(2, 3))};
    velm_object *block = keep(procs_->proc_subscript(m, ranged));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(values(block), (std::vector<cd>{7, 8, 10, 11}));

    // Row 3 is the first position past the end of a matrix with three rows.
    clist *outside[2] = {keep(list({3})), keep(list({0}))};
    CaptureStderr();
    EXPECT_EQ(procs_->proc_subscript(m, outside), nullptr);
    EXPECT_NE(GetCapturedStderr().find("array: proc_subscript: subscript out of range"),
              std::string::npos);
}

TEST_F(Dense, AssignStoresTheSourceWithItsModifier)
{
    velm_object *dest = matrix(D, 2, 3, std::vector<cd>(6, 0));
    velm_object *source = matrix(D, 3, 2, ramp(6)); // rows (0 3), (1 4), (2 5)
    // Transposed, the 3 x 2 source fits the 2 x 3 destination: its row (0 3) becomes the
    // destination's first column, (1 4) the second and (2 5) the third.
    modifier transpose{};
    transpose.transpose = 1;
    clist *all[2] = {keep(range(0, 1)), keep(range(0, 2))};
    ASSERT_EQ(procs_->proc_assign(dest, all, 2, source, &transpose), 0);
    EXPECT_EQ(values(dest), (std::vector<cd>{0, 3, 1, 4, 2, 5}));

    modifier negate{};
    negate.negate = 1;
    // Element (1, 2) of a matrix with two rows is at index 1 + 2*2 = 5.
    clist *one[2] = {keep(list({1})), keep(list({2}))};
    ASSERT_EQ(procs_->proc_assign(dest, one, 2, keep(velm_object_new_double(5)), &negate), 0);
    EXPECT_EQ(values(dest)[5], cd(-5));

    // A row vector fills a column here: the number of elements has to match, not the orientation.
    // The -5 from the step before must survive at the end.
    velm_object *v = keep(velm_object_new_row_vector(D, 2));
    fill(v, {7, 8});
    clist *column[2] = {keep(list({0, 1})), keep(list({0}))};
    ASSERT_EQ(procs_->proc_assign(dest, column, 2, v, nullptr), 0);
    EXPECT_EQ(values(dest), (std::vector<cd>{7, 8, 1, 4, 2, -5}));

    // A vector destination takes one list.
    velm_object *w = keep(velm_object_new_column_vector(D, 4));
    fill(w, {0, 0, 0, 0});
    clist *middle[1] = {keep(range(1, 2))};
    velm_object *pair = matrix(D, 1, 2, {9, 10});
    ASSERT_EQ(procs_->proc_assign(w, middle, 1, pair, nullptr), 0);
    EXPECT_EQ(values(w), (std::vector<cd>{0, 9, 10, 0}));

    // Three refusals share one capture: two elements for one place, an int for a double matrix,
    // and row 2 of a matrix with two rows.
    CaptureStderr();
    EXPECT_EQ(procs_->proc_assign(dest, one, 2, pair, nullptr), -1);
    EXPECT_EQ(procs_->proc_assign(dest, one, 2, keep(velm_object_new_int(1)), nullptr), -1);
    clist *outside[2] = {keep(list({2})), keep(list({0}))};
    EXPECT_EQ(procs_->proc_assign(dest, outside, 2, keep(velm_object_new_double(1)), nullptr), -1);
    const std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("array: proc_assign: size mismatch"), std::string::npos) << err;
    EXPECT_NE(err.find("array: proc_assign: precision mismatch"), std::string::npos) << err;
    EXPECT_NE(err.find("array: proc_assign: invalid destination or subscript out of range"),
              std::string::npos)
        << err;
    // None of the refused assignments may have written anything, so the values are those of the
    // last accepted one.
    EXPECT_EQ(values(dest), (std::vector<cd>{7, 8, 1, 4, 2, -5}));
}

TEST_F(Dense, PrintIndentsEveryElement)
{
    velm_object *m = matrix(I, 2, 1, {7, -1});
    velm_object *z = matrix(Z, 1, 1, {{1.5, -2}});
    char *text = nullptr;
    size_t size = 0;
    FILE *stream = open_memstream(&text, &size);
    ASSERT_EQ(procs_->proc_pprint(stream, m, 2), 0);
    ASSERT_EQ(procs_->proc_pprint(stream, z, 0), 0);
    // Closing the stream brings text and size up to date, so it comes before they are read. The
    // buffer belongs to the caller and is freed below.
    fclose(stream);
    // An indent argument of 2 gives four spaces and 0 gives none. The letter after "m." follows
    // the precision, and a complex element prints both parts in one line.
    EXPECT_EQ(std::string(text, size), "    m.i[0,0] = 7\n"
                                       "    m.i[1,0] = -1\n"
                                       "m.z[0,0] = 1.500000e+00-2.000000e+00i\n");
    free(text);
}

} // namespace
