// Object records, the vector cache and the variable table, in-process.
#include <gtest/gtest.h>

#include <cstring>

#include "core/var.h"
#include "core/vector_cache.h"
#include "velm/velm.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Creates, frees, prints and binds objects through the library's calls and judges them by returned
// pointers, cache counters and printed text. SetUp initialises the cache and the variable table
// before each test, while registered formats last for the whole process and are made once by
// test_formats. Many of these calls print trace lines, so they sit between CaptureStdout and
// GetCapturedStdout. A failed ASSERT returns at once, so one placed inside a capture would leave
// it open.
class Objects : public ::testing::Test {
protected:
    void SetUp() override
    {
        vector_cache_init();
        var_init();
    }
};

TEST_F(Objects, CacheKeepsHundredAndReusesTheOldestWithItsContents)
{
    std::vector<velm_object *> freed;
    CaptureStdout();
    for (int k = 0; k < 101; ++k) {
        velm_object *v = velm_object_new_row_vector(VELM_PREC_DOUBLE, 7);
        // Marks each vector with its number, so that a reused one can be recognised by its
        // contents.
        static_cast<double *>(v->u.vector.data)[0] = k;
        freed.push_back(v);
    }
    // Freeing starts only after all 101 exist; otherwise a later creation could take an earlier
    // vector out of the cache, and fewer distinct ones would be freed.
    for (velm_object *v : freed) velm_object_free(v);
    EXPECT_EQ(velm::vector_cache_size(), 100);
    velm_object *miss = velm_object_new_column_vector(VELM_PREC_FLOAT, 7); // other precision
    // The freed vectors were row vectors. Length and precision decide a match, not the kind, which
    // is rewritten on reuse.
    velm_object *hit = velm_object_new_column_vector(VELM_PREC_DOUBLE, 7);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(hit, freed[1]); // the first one freed was really released
    EXPECT_EQ(hit->kind, VELM_KIND_COLUMN_VECTOR);
    // Reuse does not clear the data, so a caller may not expect zeros in a new vector.
    EXPECT_EQ(static_cast<double *>(hit->u.vector.data)[0], 1.0);
    EXPECT_NE(miss, freed[0]);
    EXPECT_NE(out.find("vector_cache: miss\n"), std::string::npos);
    char reused[64];
    snprintf(reused, sizeof reused, "vector_cache: %p reused\n", (void *)hit);
    EXPECT_NE(out.find(reused), std::string::npos);
    CaptureStdout();
    velm_object_free(miss);
    velm_object_free(hit);
    GetCapturedStdout();
}

TEST_F(Objects, CacheKeepsOnlySmallVectorsAndBoundsTheirBytes)
{
    // 131072 doubles of 8 bytes are exactly 1 MiB, the largest vector the cache keeps; one more
    // element puts it over.
    constexpr int32_t mib_of_doubles = 1 << 17;
    CaptureStdout();
    velm_object *large = velm_object_new_column_vector(VELM_PREC_DOUBLE, mib_of_doubles + 1);
    velm_object_free(large);
    EXPECT_EQ(velm::vector_cache_size(), 0);
    velm_object *again = velm_object_new_column_vector(VELM_PREC_DOUBLE, mib_of_doubles + 1);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(out.find("reused"), std::string::npos);

    // One MiB each is still kept, but no more than 64 MiB of them.
    std::vector<velm_object *> freed;
    CaptureStdout();
    for (int k = 0; k < 70; ++k)
        freed.push_back(velm_object_new_row_vector(VELM_PREC_DOUBLE, mib_of_doubles));
    for (velm_object *v : freed) velm_object_free(v);
    // Here the byte bound takes effect long before the count of 100: 70 MiB are freed, 64 stay,
    // and the six oldest are dropped.
    EXPECT_EQ(velm::vector_cache_size(), 64);
    EXPECT_EQ(velm::vector_cache_bytes(), int64_t(64) << 20);
    velm_object *hit = velm_object_new_row_vector(VELM_PREC_DOUBLE, mib_of_doubles);
    out = GetCapturedStdout();
    EXPECT_EQ(hit, freed[6]); // the six freed first were really released
    // A reused vector leaves the cache, so its 1 MiB is no longer counted.
    EXPECT_EQ(velm::vector_cache_bytes(), int64_t(63) << 20);
    CaptureStdout();
    velm_object_free(hit);
    velm_object_free(again);
    GetCapturedStdout();
}

std::string printed(const velm_object *o, int indent = 0)
{
    // Standard output can have only one capture at a time, so callers must end theirs before
    // calling this. A capture of standard error may stay open.
    CaptureStdout();
    velm_object_pprint(o, indent);
    return GetCapturedStdout();
}

std::string hex(const void *p)
{
    char b[32];
    // Must match the way the object printer writes addresses, since the result is compared as
    // text.
    snprintf(b, sizeof b, "0x%lx", (unsigned long)(uintptr_t)p);
    return b;
}

TEST_F(Objects, ScalarsPrintByPrecision)
{
    struct Case {
        velm_object *o;
        std::string text;
    };
    // The negative imaginary part supplies its own sign in place of the plus, and 2 to the 40th
    // shows that a long is not cut to 32 bits.
    const std::vector<Case> cases = {
        {velm_object_new_float(1.5f), "float: 1.500000e+00"},
        {velm_object_new_double(-2), "double: -2.000000e+00"},
        {velm_object_new_complex(1, -1), "complex: 1.000000e+00-1.000000e+00i"},
        {velm_object_new_double_complex(0, 2), "double complex: 0.000000e+00+2.000000e+00i"},
        {velm_object_new_int(-7), "int: -7"},
        {velm_object_new_long(1LL << 40), "long: 1099511627776"},
    };
    for (const Case &c : cases) {
        // Each indent level is two spaces, so indent 1 puts two in front.
        EXPECT_EQ(printed(c.o, 1), "  " + c.text + " (" + hex(c.o) + ")\n");
        velm_object_free(c.o);
    }
}

TEST_F(Objects, VectorsPrintElementsUpToHundred)
{
    CaptureStdout();
    velm_object *v100 = velm_object_new_column_vector(VELM_PREC_INT, 100);
    velm_object *v101 = velm_object_new_row_vector(VELM_PREC_INT, 101);
    velm_object *v0 = velm_object_new_row_vector(VELM_PREC_INT, 0);
    GetCapturedStdout();
    // Only v100 is filled: v101 is over the limit and v0 is empty, so neither prints elements.
    for (int k = 0; k < 100; ++k) static_cast<int32_t *>(v100->u.vector.data)[k] = k;
    std::string out = printed(v100);
    // Searching backwards from position 0 can match only there, which makes this a starts-with
    // test.
    EXPECT_EQ(out.rfind("column vector, 100 elements of int (" + hex(v100) + ")\n", 0), 0u);
    EXPECT_NE(out.find("v.i[99] = 99\n"), std::string::npos);
    // One header line and 100 element lines.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 101);
    EXPECT_EQ(printed(v101), "row vector, 101 elements of int (" + hex(v101) + ")\n");
    EXPECT_EQ(printed(v0), "row vector, 0 elements of int (" + hex(v0) + ")\n");
    CaptureStdout();
    velm_object_free(v100);
    velm_object_free(v101);
    velm_object_free(v0);
    GetCapturedStdout();
}

TEST_F(Objects, CubicArraysPrintInStorageOrder)
{
    // 4 x 5 x 5 is 100 elements, just within the printing limit.
    velm_object *c = velm_object_new_cubic_array(VELM_PREC_DOUBLE, 4, 5, 5);
    for (int k = 0; k < 100; ++k) static_cast<double *>(c->u.cubic.data)[k] = k;
    std::string out = printed(c);
    EXPECT_EQ(out.rfind("cubic_array, 4 x 5 x 5 elements of double", 0), 0u);
    // The second index runs fastest: the element stored at position 1 prints as [0,1,0].
    EXPECT_NE(out.find("\nv.d[0,0,0] = 0.000000e+00\nv.d[0,1,0] = 1.000000e+00\nv.d[0,2,0]"),
              std::string::npos);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 101);
    velm_object_free(c);
}

TEST_F(Objects, DuplicateCopiesShapeAndOptionallyValues)
{
    CaptureStdout();
    velm_object r = {};
    r.kind = VELM_KIND_RANGE;
    r.precision = VELM_PREC_INT;
    // The fields are count, start and end: 10 to 14 inclusive is 5 values.
    r.u.range = {5, 10, 14};
    // A range has no separate data, so its fields must be copied even with the values flag at 0.
    velm_object *rc = velm_object_duplicate(&r, 0);
    velm_object *v = velm_object_new_column_vector(VELM_PREC_DOUBLE_COMPLEX, 3);
    // Three double complex elements are six doubles, the 48 bytes compared below.
    for (int k = 0; k < 6; ++k) static_cast<double *>(v->u.vector.data)[k] = k;
    velm_object *vc = velm_object_duplicate(v, 1);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(rc->u.range.count, 5);
    EXPECT_EQ(rc->u.range.start, 10);
    EXPECT_EQ(rc->u.range.end, 14);
    // The copy must own its data, since both vectors are freed separately.
    EXPECT_NE(vc->u.vector.data, v->u.vector.data);
    EXPECT_EQ(memcmp(vc->u.vector.data, v->u.vector.data, 48), 0);
    EXPECT_NE(out.find("velm_object_duplicate(" + hex(v) +
                       ", 1) column vector, double complex => " + hex(vc) + "\n"),
              std::string::npos);
    CaptureStdout();
    velm_object_free(rc);
    velm_object_free(v);
    velm_object_free(vc);
    GetCapturedStdout();
}

TEST_F(Objects, RefusesImpossibleSizes)
{
    EXPECT_EQ(velm_object_new_column_vector(VELM_PREC_DOUBLE, -1), nullptr);
    EXPECT_EQ(velm_object_new_cubic_array(VELM_PREC_DOUBLE, 2, -1, 2), nullptr);
    // Each factor is positive and valid alone, but the product is near 2 to the 93rd elements and
    // overflows 64 bits, so a check of the signs is not enough.
    EXPECT_EQ(
        velm_object_new_cubic_array(VELM_PREC_DOUBLE_COMPLEX, 0x7fffffff, 0x7fffffff, 0x7fffffff),
        nullptr);
    EXPECT_EQ(velm_object_new_matrix(VELM_PREC_DOUBLE, 0, -1, 2), nullptr);
}

// Formats registered here: one that prints and frees, one whose operations
// fail, one with no operations at all.
int print_marker(FILE *stream, velm_object *, int indent)
{
    // The star takes the width from 2 * indent, so the empty string is padded to two spaces per
    // level.
    fprintf(stream, "%*sformat print\n", 2 * indent, "");
    return 0;
}

int release_storage(velm_object *o)
{
    // Frees the storage only; the record itself is left to velm_object_free.
    free(o->u.matrix.storage);
    o->u.matrix.storage = nullptr;
    return 0;
}

int fail_free(velm_object *)
{
    // Makes velm_object_free return -1 and keep the record, which the caller must then free
    // itself.
    return -1;
}

int fail_print(FILE *, velm_object *, int)
{
    return -1;
}

struct TestFormats {
    int printing, failing, bare;
    TestFormats()
    {
        // Neither table gets a proc_dup, and the duplication test depends on that for the printing
        // format.
        format_proc_table ok = {}, bad = {};
        ok.proc_free = release_storage;
        ok.proc_pprint = print_marker;
        bad.proc_free = fail_free;
        bad.proc_pprint = fail_print;
        CaptureStdout();
        printing = velm_register_format("test:printing", &ok);
        failing = velm_register_format("test:failing", &bad);
        bare = velm_register_format("test:bare", nullptr);
        GetCapturedStdout();
    }
};

const TestFormats &test_formats()
{
    // Built on first use and then shared, so the ids stay the same in every test.
    static const TestFormats formats;
    return formats;
}

TEST_F(Objects, MatricesPrintThroughTheirFormatUpToHundredElements)
{
    const TestFormats &f = test_formats();
    struct Case {
        int format;
        int32_t rows, cols;
        int indent;
        std::string body, err;
    };
    // 10 x 10 and 4 x 25 are exactly 100 elements and print; 10 x 11 is 110 and gives the header
    // alone. An empty matrix still calls its format. A failing print is reported and ignored, and
    // a missing one is silent.
    const std::vector<Case> cases = {
        {f.printing, 10, 10, 0, "format print\n", ""},
        {f.printing, 4, 25, 1, "  format print\n", ""},
        {f.printing, 10, 11, 0, "", ""},
        {f.printing, 0, 5, 0, "format print\n", ""},
        {f.failing, 2, 2, 0, "", "proc_pprint() failed (ignore)\n"},
        {f.bare, 2, 2, 0, "", ""},
    };
    for (const Case &c : cases) {
        velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, c.format, c.rows, c.cols);
        char header[160];
        snprintf(header, sizeof header, "%s%d x %d matrix of double in \"%s\" format (%s)\n",
                 c.indent ? "  " : "", c.rows, c.cols, velm_find_format_name(c.format),
                 hex(m).c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(printed(m, c.indent), header + c.body) << header;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err) << header;
        // Plain free, because velm_object_free would fail for the failing format; the test
        // attached no storage to the matrix.
        free(m);
    }
}

TEST_F(Objects, MatrixReleaseAndDuplicationFollowTheFormat)
{
    const TestFormats &f = test_formats();
    CaptureStdout();
    testing::internal::CaptureStderr();
    velm_object *printing = velm_object_new_matrix(VELM_PREC_DOUBLE, f.printing, 2, 2);
    // Comes from malloc because release_storage frees it when the matrix is released.
    printing->u.matrix.storage = malloc(8);
    velm_object *failing = velm_object_new_matrix(VELM_PREC_DOUBLE, f.failing, 2, 2);
    velm_object *bare = velm_object_new_matrix(VELM_PREC_DOUBLE, f.bare, 2, 2);
    EXPECT_EQ(velm_object_duplicate(printing, 1), nullptr); // no proc_dup
    EXPECT_EQ(velm_object_free(printing), 0);
    EXPECT_EQ(velm_object_free(failing), -1); // stays allocated
    EXPECT_EQ(velm_object_free(bare), 0);     // no proc_free: the record alone
    const std::string err = testing::internal::GetCapturedStderr();
    GetCapturedStdout();
    // The bare matrix adds no line: a missing proc_free is no error, unlike a missing proc_dup.
    EXPECT_EQ(err, "Error: proc_dup() not defined (fatal)\nError: proc_free() failed (fatal)\n");
    // The failed release left the record allocated, so it is still the test's to free.
    free(failing);
}

TEST_F(Objects, UnknownKindsAndPrecisionsPrintOnlyTheTrapLine)
{
    velm_object odd = {};
    // One record has an unknown kind with a valid precision, the other a known kind with an
    // unknown precision, so both lookups are reached. They live on the stack and must not be
    // passed to velm_object_free.
    odd.kind = 64;
    odd.precision = VELM_PREC_DOUBLE;
    velm_object scalar = {};
    scalar.kind = VELM_KIND_SCALAR;
    scalar.precision = 3;
    for (const velm_object *o : {&odd, &scalar}) {
        testing::internal::CaptureStderr();
        // Not even the indentation may be written before the kind and precision are recognised.
        EXPECT_EQ(printed(o, 2), "");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("*** should not reach here (object, line ", 0), 0u) << err;
    }
}

TEST_F(Objects, MatrixOfUnknownFormatCannotBeFreed)
{
    // Creation accepts any format id; the format is needed only at release, which then returns -1
    // and leaves the record to the plain free below.
    velm_object *m = velm_object_new_matrix(VELM_PREC_DOUBLE, 12345, 2, 2);
    CaptureStdout();
    EXPECT_EQ(velm_object_free(m), -1);
    GetCapturedStdout();
    free(m);
}

TEST_F(Objects, VariableTableKeepsTheFirstOfTwoBindings)
{
    CaptureStdout();
    velm_object *a = velm_object_new_int(1), *b = velm_object_new_int(2);
    var_add("x", a);
    // Adding a name twice keeps both bindings. Lookup finds the older one, and removing that
    // uncovers the newer.
    var_add("x", b);
    EXPECT_EQ(var_get("x"), a);
    // This releases a together with its binding, so the pointer may not be used after it.
    var_free("x");
    EXPECT_EQ(var_get("x"), b);
    // Unlike var_free, this removes the binding but hands the object back unreleased, which is why
    // b is freed at the end.
    EXPECT_EQ(var_get_free("x"), b);
    EXPECT_EQ(var_get_free("x"), nullptr);
    std::string out = GetCapturedStdout();
    EXPECT_NE(out.find("released x\n"), std::string::npos);
    // The first and last positions being equal means the word occurs no more than once.
    EXPECT_EQ(out.find("unnamed"), out.rfind("unnamed"));
    velm_object_free(b);
}

TEST_F(Objects, TemporariesSkipTakenNamesAndAreCounted)
{
    CaptureStdout();
    char name[16];
    ASSERT_NE(var_add_temp(velm_object_new_int(0), name), nullptr);
    // Skips the four characters of _TMP, so _TMP000012 gives 12. The number is read back because
    // the test assumes no starting value.
    const int first = atoi(name + 4);
    char taken[16];
    snprintf(taken, sizeof taken, "_TMP%06d", first + 1);
    // Takes the next number by hand. If first is 12, _TMP000013 is occupied and the next temporary
    // must become _TMP000014.
    var_add(taken, velm_object_new_int(1));
    ASSERT_NE(var_add_temp(velm_object_new_int(2), name), nullptr);
    char expected[16];
    snprintf(expected, sizeof expected, "_TMP%06d", first + 2);
    EXPECT_STREQ(name, expected);
    // The binding added by hand counts as well, because its name has the form of a temporary.
    EXPECT_EQ(var_count_temp(), 3);
    var_free_all();
    EXPECT_EQ(var_count_temp(), 0);
    GetCapturedStdout();
}

TEST_F(Objects, TemporaryNamesRunOutOnlyPastTheRetryLimit)
{
    CaptureStdout();
    char name[16];
    int number = -1;
    // Each name is freed at once, so none collides and the numbers climb to 10000 without a retry.
    while (number < 10000 && var_add_temp(velm_object_new_int(0), name)) {
        number = atoi(name + 4);
        var_free(name);
    }
    char taken[16];
    snprintf(taken, sizeof taken, "_TMP%06d", number + 1);
    // Occupies 10001. Past the limit a taken name is no longer skipped, so the next call fails
    // instead of moving on to 10002.
    var_add(taken, velm_object_new_int(1));
    velm_object *orphan = velm_object_new_int(2);
    testing::internal::CaptureStderr();
    char *refused = var_add_temp(orphan, name); // the statement fails, nothing ends
    const std::string err = testing::internal::GetCapturedStderr();
    // Only the name taken by hand is counted, so the refused object was not bound.
    const int temporaries = var_count_temp();
    // A refusal leaves the object with the caller, unreleased, so the same one can be bound again.
    char *bound = var_add_temp(orphan, name); // the next number is free
    GetCapturedStdout();
    // Results are stored first and checked only here, after the capture has ended, because a
    // failing ASSERT would return with it still open.
    ASSERT_EQ(number, 10000);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(err, "max temp variables.\n");
    EXPECT_EQ(temporaries, 1);
    ASSERT_NE(bound, nullptr);
    char expected[16];
    // The refused attempt used up its number, so the name is two past the last: 10002 after 10000.
    snprintf(expected, sizeof expected, "_TMP%06d", number + 2);
    EXPECT_STREQ(name, expected);
    CaptureStdout();
    var_free_all();
    GetCapturedStdout();
}

} // namespace
