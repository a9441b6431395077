// The format operations that the server reaches only on edge paths, called
// in-process through the table the module registers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/registry.h"
#include "quiet_modules.h"
#include "velm/crs_record.h"
#include "velm/velm.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using allocate_fn = crs_record *(*)(int, int32_t, int32_t);

// Calls the compressed-row format's operations directly in the test process, without a server, to
// reach refusals and edge cases. SetUp loads the modules first, because the format id, the
// operation table and the symbols taken from the shared object all depend on that. Tests build
// objects with small_matrix, pass them to table entries or to the two functions fetched by name,
// and inspect the record behind u.matrix.storage. Captured stdout and stderr serve both to check
// messages and to keep trace output out of the test log.
class CrsFormat : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(velmtest::load_modules_quietly(VELM_FORMAT_MODULES), 0);
        id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
        ASSERT_GE(id, 0);
        table = velm_find_format_proc_table(id);
        void *module = velm_dlopen(VELM_FORMAT_MODULES "/rowsparse.so");
        ASSERT_NE(module, nullptr);
        allocate = reinterpret_cast<allocate_fn>(velm_dlsym(module, "velm_crs_allocate"));
        ASSERT_NE(allocate, nullptr);
        add_dense = reinterpret_cast<module_fn>(velm_dlsym(module, "velm_crs_add_dense_matrix"));
        ASSERT_NE(add_dense, nullptr);
    }
    // A 2 x 2 double matrix holding 1.5 at (1, 0).
    velm_object *small_matrix()
    {
        // The row pointers {0, 0, 1} leave row 0 empty and give row 1 the single entry 0. The
        // caller owns the object and its record and must release both.
        velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, id, 2, 2);
        crs_record *r = allocate(VELM_PREC_DOUBLE, 2, 1);
        r->row_ptr[0] = 0;
        r->row_ptr[1] = 0;
        r->row_ptr[2] = 1;
        r->col_idx[0] = 0;
        static_cast<double *>(r->values)[0] = 1.5;
        m->u.matrix.storage = r;
        return m;
    }

    int id = -1;
    const format_proc_table *table = nullptr;
    allocate_fn allocate = nullptr;
    module_fn add_dense = nullptr;
};

} // namespace

TEST_F(CrsFormat, AllocateKeepsRoomForOneEntryAndRefusesBadSizes)
{
    // A request for zero entries must still yield non-null arrays, so a null array can't be read
    // as an empty matrix.
    crs_record *r = allocate(VELM_PREC_DOUBLE_COMPLEX, 3, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nnz, 0);
    EXPECT_NE(r->values, nullptr);
    EXPECT_NE(r->col_idx, nullptr);
    std::free(r->values);
    std::free(r->row_ptr);
    std::free(r->col_idx);
    std::free(r);
    // A negative row count, a negative entry count and a size far beyond what the arrays could
    // reasonably take each return null instead of a partly built record.
    EXPECT_EQ(allocate(VELM_PREC_DOUBLE, -1, 0), nullptr);
    EXPECT_EQ(allocate(VELM_PREC_DOUBLE, 2, -1), nullptr);
    EXPECT_EQ(allocate(VELM_PREC_DOUBLE, INT32_MAX, INT32_MAX), nullptr);

    CaptureStderr();
    // An unknown precision is reported but still yields a record, with null values. The other two
    // arrays exist and have to be freed here.
    crs_record *unknown = allocate(64, 2, 1);
    EXPECT_NE(GetCapturedStderr().find("*** should not reach here (rowsparse_alloc, line "),
              std::string::npos);
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->values, nullptr);
    std::free(unknown->row_ptr);
    std::free(unknown->col_idx);
    std::free(unknown);
}

TEST_F(CrsFormat, FreeWithoutRecordFails)
{
    // No record has been attached, so proc_free has nothing to release and reports -1. It doesn't
    // free the object itself either, which is why std::free follows here and in the other tests
    // that call proc_free.
    velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, id, 2, 2);
    EXPECT_EQ(table->proc_free(m), -1);
    std::free(m);
}

TEST_F(CrsFormat, PrecisionConversionRefusesNarrowing)
{
    velm_object *m = small_matrix();
    CaptureStderr();
    EXPECT_EQ(table->proc_pconv(m, VELM_PREC_INT), -1);
    EXPECT_NE(GetCapturedStderr().find("*** should not reach here (rowsparse_format, line "),
              std::string::npos);
    // A refused conversion must leave the old values readable, since the object goes on being used
    // as a double matrix.
    EXPECT_EQ(static_cast<double *>(static_cast<crs_record *>(m->u.matrix.storage)->values)[0],
              1.5);
    EXPECT_EQ(table->proc_pconv(m, VELM_PREC_DOUBLE_COMPLEX), 0);
    // The pointer is read again through the object because conversion may replace the buffer. Each
    // real value becomes a pair, so 1.5 is now 1.5 followed by 0.0.
    const double *z = static_cast<double *>(static_cast<crs_record *>(m->u.matrix.storage)->values);
    EXPECT_EQ(z[0], 1.5);
    EXPECT_EQ(z[1], 0.0);
    // The test sets the object's precision itself, so that it agrees with the converted values
    // before the object is freed.
    m->precision = VELM_PREC_DOUBLE_COMPLEX;
    CaptureStdout();
    velm_object_free(m);
    GetCapturedStdout();
}

TEST_F(CrsFormat, DuplicateCopiesOrOnlyShapes)
{
    velm_object *m = small_matrix();
    // Plain struct copies still point at m's record. proc_dup must give each its own, or the three
    // proc_free calls below would release the same memory repeatedly.
    velm_object copy = *m, shape = *m;
    ASSERT_EQ(table->proc_dup(m, &copy, 1), 0);
    ASSERT_EQ(table->proc_dup(m, &shape, 0), 0);
    const crs_record *c = static_cast<crs_record *>(copy.u.matrix.storage);
    EXPECT_NE(c, m->u.matrix.storage);
    EXPECT_EQ(c->nnz, 1);
    EXPECT_EQ(c->row_ptr[2], 1);
    EXPECT_EQ(static_cast<double *>(c->values)[0], 1.5);
    // With flag 0 the entry count is still carried over; the contents of the arrays are not
    // checked, as only the shape is promised.
    EXPECT_EQ(static_cast<crs_record *>(shape.u.matrix.storage)->nnz, 1);
    EXPECT_EQ(table->proc_free(&copy), 0);
    EXPECT_EQ(table->proc_free(&shape), 0);
    EXPECT_EQ(table->proc_free(m), 0);
    std::free(m);
}

TEST_F(CrsFormat, PrintOfAMatrixWithoutRowsPrintsNothing)
{
    velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, id, 0, 3);
    ASSERT_EQ(table->proc_new(m), 0);
    CaptureStdout();
    EXPECT_EQ(table->proc_pprint(stdout, m, 2), 0);
    EXPECT_EQ(GetCapturedStdout(), "");
    velm_object *s = small_matrix();
    CaptureStdout();
    EXPECT_EQ(table->proc_pprint(stdout, s, 2), 0);
    EXPECT_EQ(GetCapturedStdout(), "    v.d[1,0] = 1.500000e+00\n");
    table->proc_free(m);
    table->proc_free(s);
    std::free(m);
    std::free(s);
}

TEST_F(CrsFormat, ConversionToDenseNeedsTheDestinationsNewOperation)
{
    // Static storage keeps both tables alive beyond this test, should the registry hold on to
    // their addresses.
    static const format_proc_table no_new = {};
    static const format_proc_table failing_new = [] {
        format_proc_table t{};
        t.proc_new = [](velm_object *) { return -1; };
        return t;
    }();
    const int bare = velm_register_format("test:bare", &no_new);
    const int failing = velm_register_format("test:failing", &failing_new);
    table = velm_find_format_proc_table(id); // registering may move the tables
    velm_object *m = small_matrix();
    // One destination is used for all three attempts, with only its format_id changed: an empty
    // proc_new, one that returns -1, and finally the real dense format.
    velm_object *d = velm_object_new_matrix(VELM_PREC_DOUBLE, bare, 2, 2);
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(table->proc_to_dense(m, d), -1);
    EXPECT_EQ(GetCapturedStderr(), "rowsparse: proc_new() not found");
    EXPECT_NE(GetCapturedStdout().find("rowsparse: velm_crs_to_dense(0x"), std::string::npos);
    d->format_id = failing;
    CaptureStdout();
    CaptureStderr();
    EXPECT_EQ(table->proc_to_dense(m, d), -1);
    EXPECT_EQ(GetCapturedStderr(), "rowsparse: proc_new() failed");
    // Google Test allows one capture per stream at a time, so each must be closed before the next
    // begins, even when its text is not wanted.
    GetCapturedStdout();
    d->format_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    CaptureStdout();
    ASSERT_EQ(table->proc_to_dense(m, d), 0);
    GetCapturedStdout();
    const double *e =
        static_cast<double *>(static_cast<dense_storage *>(d->u.matrix.storage)->values);
    EXPECT_EQ(e[0], 0.0);
    EXPECT_EQ(e[1], 1.5); // (1, 0) at 1 + 2 * 0
    EXPECT_EQ(e[2], 0.0);
    EXPECT_EQ(e[3], 0.0);
    CaptureStdout();
    velm_object_free(d);
    velm_object_free(m);
    GetCapturedStdout();
}

// The sum with a dense matrix reads one operand's record as dense storage:
// two compressed-row operands (what a row registered before the dense
// format would let through) are refused untouched.
TEST_F(CrsFormat, DenseSumRefusesOperandsWithoutADenseMatrix)
{
    velm_object *a = small_matrix(), *b = small_matrix();
    // Only the first two slots count as operands, as the 2 passed to add_dense says; the third
    // stays empty.
    module_arg argv[3] = {{a, nullptr}, {b, nullptr}, {nullptr, nullptr}};
    CaptureStdout();
    EXPECT_EQ(add_dense(2, argv), -1);
    GetCapturedStdout();
    for (velm_object *m : {a, b}) {
        const crs_record *r = static_cast<crs_record *>(m->u.matrix.storage);
        EXPECT_EQ(r->nnz, 1);
        EXPECT_EQ(static_cast<double *>(r->values)[0], 1.5);
        table->proc_free(m);
        std::free(m);
    }
}
