// The jagged-diagonal record as the function JDS builds it from a
// compressed-row matrix, and the format's own operations, called in-process
// through the modules the server would load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/registry.h"
#include "quiet_modules.h"
#include "velm/crs_record.h"
#include "velm/jds_record.h"
#include "velm/velm.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using crs_allocate_fn = crs_record *(*)(int, int32_t, int32_t);
using jds_allocate_fn = jds_storage *(*)(int, int32_t, int32_t, int32_t);

// Calls the conversion and the format table as plain functions in the test process. Objects made
// by crs and jds are put in owned, as are those a test makes with velm_object_new_matrix, and
// TearDown frees them.
class JdsFormat : public testing::Test {
protected:
    void SetUp() override
    {
        // Loading comes before the lookups, as the formats are found by the names their modules
        // register. A failed ASSERT leaves SetUp at once, so no later step works with a bad id or
        // a null table.
        ASSERT_EQ(velmtest::load_modules_quietly(VELM_FORMAT_MODULES), 0);
        crs_id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
        jds_id = velm_find_format_id(VELM_JDS_FORMAT_NAME);
        ASSERT_GE(crs_id, 0);
        ASSERT_GE(jds_id, 0);
        table = velm_find_format_proc_table(jds_id);
        ASSERT_NE(table, nullptr);
        void *rowsparse = velm_dlopen(VELM_FORMAT_MODULES "/rowsparse.so");
        void *jagdiag = velm_dlopen(VELM_FORMAT_MODULES "/jagdiag.so");
        ASSERT_NE(rowsparse, nullptr);
        ASSERT_NE(jagdiag, nullptr);
        // velm_dlsym hands back an untyped address and the compiler cannot check these casts. The
        // aliases above have to match the exported functions' signatures, or the calls go wrong
        // without a diagnostic.
        crs_allocate =
            reinterpret_cast<crs_allocate_fn>(velm_dlsym(rowsparse, "velm_crs_allocate"));
        jds_allocate = reinterpret_cast<jds_allocate_fn>(velm_dlsym(jagdiag, "velm_jds_allocate"));
        to_jds = reinterpret_cast<module_fn>(velm_dlsym(jagdiag, "velm_jds_func_crs_to_jds"));
        ASSERT_NE(crs_allocate, nullptr);
        ASSERT_NE(jds_allocate, nullptr);
        ASSERT_NE(to_jds, nullptr);
    }
    void TearDown() override
    {
        // Frees an object once per entry, so nothing may be pushed twice or freed by a test as
        // well.
        for (velm_object *o : owned) velm_object_free(o);
    }
    // A double compressed-row matrix from its rows of (column, value).
    velm_object *crs(int32_t cols, const std::vector<std::vector<std::pair<int32_t, double>>> &rows)
    {
        // The entries are counted first because the record's arrays are allocated for a fixed
        // number of them.
        int32_t nnz = 0;
        for (const auto &r : rows) nnz += (int32_t)r.size();
        velm_object *m =
            velm_object_new_matrix(VELM_PREC_DOUBLE, crs_id, (int32_t)rows.size(), cols);
        crs_record *r = crs_allocate(VELM_PREC_DOUBLE, (int32_t)rows.size(), nnz);
        r->nnz = nnz;
        int32_t k = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The start is stored before the row's entries are written, so an empty row gets the
            // same start as the next one. Rows of 1, 3 and 2 entries give 0, 1, 4 and the closing
            // 6.
            r->row_ptr[i] = k;
            for (const auto &[j, v] : rows[i]) {
                r->col_idx[k] = j;
                // k moves on here, after the column index and the value have both gone to the same
                // slot.
                static_cast<double *>(r->values)[k++] = v;
            }
        }
        r->row_ptr[rows.size()] = k;
        m->u.matrix.storage = r;
        owned.push_back(m);
        return m;
    }
    // JDS(A); null when the function fails.
    velm_object *jds(velm_object *A)
    {
        // The argument count passed is 1, and the result comes back in the slot after the
        // arguments, argv[1].
        module_arg argv[2] = {{A, nullptr}, {nullptr, nullptr}};
        // What the function prints on standard output is dropped. Standard error is left alone, so
        // a test can capture the error message around a call of jds.
        CaptureStdout();
        const int status = to_jds(1, argv);
        GetCapturedStdout();
        // After a failure the result slot is neither read nor put in owned.
        if (status < 0) return nullptr;
        EXPECT_NE(argv[1].object, nullptr);
        owned.push_back(argv[1].object);
        return argv[1].object;
    }
    static const jds_storage *record(const velm_object *m)
    {
        return static_cast<const jds_storage *>(m->u.matrix.storage);
    }
    // Two pointers in braces pick the iterator-range constructor, since a pointer does not convert
    // to int32_t. The vector therefore holds n elements copied from p.
    static std::vector<int32_t> ints(const int32_t *p, int64_t n) { return {p, p + n}; }
    static std::vector<double> doubles(const void *p, int64_t n)
    {
        const double *d = static_cast<const double *>(p);
        return {d, d + n};
    }
    std::string printed(velm_object *m)
    {
        // Googletest allows one capture of a stream at a time, so this must not be called while
        // standard output is already being captured.
        CaptureStdout();
        EXPECT_EQ(table->proc_pprint(stdout, m, 1), 0);
        return GetCapturedStdout();
    }

    int crs_id = -1, jds_id = -1;
    const format_proc_table *table = nullptr;
    crs_allocate_fn crs_allocate = nullptr;
    jds_allocate_fn jds_allocate = nullptr;
    module_fn to_jds = nullptr;
    std::vector<velm_object *> owned;
};

} // namespace

// Traces one small matrix through the whole record. By length the rows come 1, 2, 0. Diagonal 0
// takes their first entries 2, 5, 1, diagonal 1 the second entries 3, 6 of the two rows that have
// one, and diagonal 2 the third entry 4 of row 1.
TEST_F(JdsFormat, RowsGoLongestFirstAndDiagonalsHoldTheirNthEntries)
{
    // Rows of 1, 3 and 2 entries.
    velm_object *J = jds(crs(3, {{{2, 1}}, {{0, 2}, {1, 3}, {2, 4}}, {{0, 5}, {2, 6}}}));
    ASSERT_NE(J, nullptr);
    EXPECT_EQ(J->format_id, jds_id);
    EXPECT_EQ(J->u.matrix.rows, 3);
    EXPECT_EQ(J->u.matrix.cols, 3);
    const jds_storage *r = record(J);
    EXPECT_EQ(r->nnz, 6);
    EXPECT_EQ(r->ndiag, 3);
    EXPECT_EQ(ints(r->perm, 3), (std::vector<int32_t>{1, 2, 0}));
    // Diagonals of 3, 2 and 1 entries start at 0, 3 and 5, and the closing 6 equals nnz.
    EXPECT_EQ(ints(r->jd_ptr, 4), (std::vector<int32_t>{0, 3, 5, 6}));
    EXPECT_EQ(ints(r->blocks, 2), (std::vector<int32_t>{0, 3}));
    EXPECT_EQ(ints(r->col_idx, 6), (std::vector<int32_t>{0, 0, 2, 1, 2, 2}));
    EXPECT_EQ(doubles(r->values, 6), (std::vector<double>{2, 5, 1, 3, 6, 4}));
    // The row printed is perm at the position within the diagonal: position 0 prints as row 1. The
    // indices are thus those of the original matrix, counted from 0.
    EXPECT_EQ(printed(J), "  v.d[1,0] = 2.000000e+00\n  v.d[2,0] = 5.000000e+00\n"
                          "  v.d[0,2] = 1.000000e+00\n  v.d[1,1] = 3.000000e+00\n"
                          "  v.d[2,2] = 6.000000e+00\n  v.d[1,2] = 4.000000e+00\n");
}

// The rows hold 0, 2, 0 and 1 entries, which gives the order 1, 3, 0, 2: rows of equal length,
// here the empty 0 and 2, keep their order. The two entries in column 3 of row 1 are not summed;
// they land in diagonals 0 and 1.
TEST_F(JdsFormat, EmptyRowsComeLastAndRepeatedColumnsStayApart)
{
    velm_object *J = jds(crs(4, {{}, {{3, 1}, {3, 2}}, {}, {{0, 7}}}));
    ASSERT_NE(J, nullptr);
    const jds_storage *r = record(J);
    EXPECT_EQ(r->ndiag, 2);
    EXPECT_EQ(ints(r->perm, 4), (std::vector<int32_t>{1, 3, 0, 2}));
    EXPECT_EQ(ints(r->jd_ptr, 3), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(ints(r->col_idx, 3), (std::vector<int32_t>{3, 0, 3}));
    EXPECT_EQ(doubles(r->values, 3), (std::vector<double>{1, 7, 2}));
}

// Even without diagonals jd_ptr can be read and holds its first start, 0.
TEST_F(JdsFormat, MatrixWithoutRowsHasNoDiagonals)
{
    velm_object *J = jds(crs(5, {}));
    ASSERT_NE(J, nullptr);
    EXPECT_EQ(record(J)->ndiag, 0);
    EXPECT_EQ(record(J)->nnz, 0);
    EXPECT_EQ(record(J)->jd_ptr[0], 0);
    EXPECT_EQ(printed(J), "");
}

TEST_F(JdsFormat, OnlyCompressedRowMatricesConvert)
{
    velm_object *J = jds(crs(2, {{{0, 1}}}));
    ASSERT_NE(J, nullptr);
    // Standard error is captured here while jds captures standard output; the two streams can be
    // captured at the same time.
    CaptureStderr();
    EXPECT_EQ(jds(J), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "jagdiag: not in VELM:CRS format\n");
    // A scalar is refused as well, but without a message, unlike a matrix of the wrong format.
    velm_object *s = velm_object_new_double(1);
    owned.push_back(s);
    CaptureStderr();
    EXPECT_EQ(jds(s), nullptr);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(JdsFormat, NewAndDuplicate)
{
    velm_object *n = velm_object_new_matrix(VELM_PREC_LONG, jds_id, 3, 2);
    owned.push_back(n);
    // A new record is empty yet consistent: the permutation is the identity over 3 rows and one
    // block spans rows 0 to 3.
    ASSERT_EQ(table->proc_new(n), 0);
    EXPECT_EQ(record(n)->nnz, 0);
    EXPECT_EQ(record(n)->ndiag, 0);
    EXPECT_EQ(ints(record(n)->perm, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ints(record(n)->blocks, 2), (std::vector<int32_t>{0, 3}));

    velm_object *J = jds(crs(3, {{{2, 1}}, {{0, 2}, {1, 3}, {2, 4}}, {{0, 5}, {2, 6}}}));
    ASSERT_NE(J, nullptr);
    velm_object *copy = velm_object_duplicate(J, 1);
    ASSERT_NE(copy, nullptr);
    owned.push_back(copy);
    // The copy needs storage of its own, because both objects are in owned and are freed
    // separately.
    EXPECT_NE(copy->u.matrix.storage, J->u.matrix.storage);
    EXPECT_EQ(printed(copy), printed(J));
    EXPECT_EQ(ints(record(copy)->jd_ptr, 4), ints(record(J)->jd_ptr, 4));

    velm_object *shape = velm_object_new_matrix(VELM_PREC_DOUBLE, jds_id, 3, 3);
    owned.push_back(shape);
    // With 0 as the last argument no entries are taken over. The record has the identity
    // permutation, not the order 1, 2, 0 of J, and prints nothing.
    ASSERT_EQ(table->proc_dup(J, shape, 0), 0);
    EXPECT_EQ(record(shape)->ndiag, 0);
    EXPECT_EQ(ints(record(shape)->perm, 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(printed(shape), "");
}

TEST_F(JdsFormat, AllocateAndFree)
{
    EXPECT_EQ(jds_allocate(VELM_PREC_DOUBLE, -1, 0, 0), nullptr);
    EXPECT_EQ(jds_allocate(VELM_PREC_DOUBLE, 2, -1, 0), nullptr);
    CaptureStderr();
    // 64 is none of the precisions the product tests use. The allocator complains but still
    // returns a record, with null values, and freeing must cope with that.
    jds_storage *unknown = jds_allocate(64, 2, 1, 1);
    // Compares the text up to the line number, which would change with edits to the module's
    // source.
    EXPECT_NE(GetCapturedStderr().find("*** should not reach here (jagdiag_format, line "),
              std::string::npos);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->values, nullptr);
    // This object lives on the stack, so it goes to the format's own free function and not into
    // owned.
    velm_object holder{};
    holder.kind = VELM_KIND_MATRIX;
    holder.format_id = jds_id;
    holder.u.matrix.storage = unknown;
    EXPECT_EQ(table->proc_free(&holder), 0);
    // Once the storage is gone, a further free reports -1.
    holder.u.matrix.storage = nullptr;
    EXPECT_EQ(table->proc_free(&holder), -1);
    // Empty slots: no transfer, conversion, assignment or subscript.
    EXPECT_EQ(table->proc_recv, nullptr);
    EXPECT_EQ(table->proc_send, nullptr);
    EXPECT_EQ(table->proc_pconv, nullptr);
    EXPECT_EQ(table->proc_to_dense, nullptr);
    EXPECT_EQ(table->proc_to_crs, nullptr);
    EXPECT_EQ(table->proc_assign, nullptr);
    EXPECT_EQ(table->proc_subscript, nullptr);
}
