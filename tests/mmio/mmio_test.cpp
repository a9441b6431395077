/*
 * Checks a Matrix Market reader against real files, files that must be refused, and short texts
 * written to temporary files. Most tests go through two wrappers that open a path, read the header
 * and then the entries, copy the reader's arrays into vectors and free them, so a test sees either
 * a complete matrix or nullopt. Refusals are also checked by capturing what the reader prints on
 * standard error. Tests on real files first require the matrix folder, while those on generated
 * text run without it.
 */
#include "mmio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The environment variable takes precedence over the path compiled in, so the same binary can be
// pointed at another folder at run time.
fs::path matrix_dir()
{
    if (const char *env = std::getenv("VELM_MATRIX_DIR")) return env;
    return VELM_MATRIX_DIR;
}

// This has to be a macro: a failing ASSERT_TRUE returns from the function it is expanded in, which
// must be the test body itself. A missing folder therefore fails the test instead of skipping it.
#define REQUIRE_MATRICES()                                                                         \
    ASSERT_TRUE(fs::is_directory(matrix_dir())) << "no Matrix Market folder at " << matrix_dir()

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct file_closer {
    void operator()(FILE *f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;

file_ptr open_file(const fs::path &path)
{
    return file_ptr(std::fopen(path.c_str(), "rb"));
}

// A file of the given text in a fresh temporary directory.
class scratch_file {
public:
    explicit scratch_file(const std::string &text)
    {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id separates test processes running at the same time, and the counter
        // separates several files within one test.
        dir_ = fs::temp_directory_path() /
               ("mmio_" + std::string(info->name()) + "_" + std::to_string(::getpid()) + "_" +
                std::to_string(counter_++));
        // The name of a parameterised test contains a slash, so the path may have an extra level.
        // create_directories makes that one too.
        fs::create_directories(dir_);
        path_ = dir_ / "m.mtx";
        // The temporary stream is closed at the end of this statement, so the text is complete on
        // disk before a test opens it. Binary mode keeps \r\n and \n exactly as given.
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~scratch_file() { fs::remove_all(dir_); }
    const fs::path &path() const { return path_; }

private:
    static inline int counter_ = 0;
    fs::path dir_;
    fs::path path_;
};

struct crs_matrix {
    mm_header header{};
    std::vector<double> values;
    std::vector<int> row_ptr;
    std::vector<int> col_idx;

    int stored() const { return row_ptr.back(); }
    // Value at (i, j), 0-based, if stored.
    std::optional<double> at(int i, int j) const
    {
        // A row may be unsorted, so it is scanned from its start. Where an entry is repeated, the
        // first stored one is returned, not the sum.
        for (int k = row_ptr[i]; k < row_ptr[i + 1]; ++k)
            if (col_idx[k] == j) return values[k];
        return std::nullopt;
    }
};

// Reads a whole file as compressed rows; nullopt when the reader refuses it.
std::optional<crs_matrix> read_crs(const fs::path &path)
{
    file_ptr file = open_file(path);
    if (!file) return std::nullopt;
    crs_matrix m;
    if (mm_read_header(file.get(), &m.header) != 0) return std::nullopt;
    double *values = nullptr;
    int *row_ptr = nullptr;
    int *col_idx = nullptr;
    if (mm_read_crs(file.get(), &m.header, &values, &row_ptr, &col_idx) != 0) return std::nullopt;
    // The count comes from the last row start and not from header.entries, because a symmetric
    // file stores more entries than it has lines.
    const int n = row_ptr[m.header.rows];
    m.row_ptr.assign(row_ptr, row_ptr + m.header.rows + 1);
    m.values.assign(values, values + n);
    m.col_idx.assign(col_idx, col_idx + n);
    // The reader hands over its arrays to the caller, so they are released once the vectors hold
    // copies.
    std::free(values);
    std::free(row_ptr);
    std::free(col_idx);
    return m;
}

struct band_matrix {
    std::vector<double> band;
    int kl = 0;
    int ku = 0;
};

std::optional<band_matrix> read_band(const fs::path &path, int lu_space)
{
    file_ptr file = open_file(path);
    mm_header header{};
    // The null test comes first, so the header reader is not called without an open file.
    if (!file || mm_read_header(file.get(), &header) != 0) return std::nullopt;
    band_matrix m;
    double *band = nullptr;
    if (mm_read_band(file.get(), &header, &band, &m.kl, &m.ku, lu_space) != 0) return std::nullopt;
    // Each column of the band takes kl + ku + 1 places, plus kl more when room for the fill-in of
    // an LU factorisation is asked for. With kl = ku = 1 that makes 3 or 4. The size is computed
    // as size_t to keep the product from overflowing int.
    const int ld = (lu_space ? 2 * m.kl : m.kl) + m.ku + 1;
    m.band.assign(band, band + static_cast<size_t>(ld) * header.cols);
    std::free(band);
    return m;
}

// Runs fn with standard error captured; returns what it printed.
template <typename Fn> std::string stderr_of(Fn fn)
{
    // Only one capture can be active at a time, so fn must not call stderr_of itself. GoogleTest
    // reports failures on standard output, so a failed expectation inside fn does not mix with the
    // captured text.
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------- real files

struct real_file_case {
    const char *name;
    // lines is the entry count in the file's size line and stored the count after expansion. For
    // 494_bus.mtx the difference, 1666 - 1080 = 586, is the number of off-diagonal lines that were
    // mirrored.
    int rows, cols, lines, stored;
    int i, j; // a spot check, 0-based
    double value;
    // GoogleTest finds this overload by the argument's type and shows the file name in place of
    // the raw bytes of the struct.
    friend void PrintTo(const real_file_case &c, std::ostream *os) { *os << c.name; }
};

// Test names from file names: "494_bus.mtx" becomes "494_bus_mtx".
std::string test_name(std::string name)
{
    // GoogleTest accepts only letters, digits and underscores in a parameter name. The cast is
    // needed because isalnum is undefined for negative char values.
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// The parameterised cases run as Files/RealMatrixFiles, while the plain tests below run as
// RealMatrixFiles, so a filter on the plain name alone misses the former.
class RealMatrixFiles : public testing::TestWithParam<real_file_case> {};

TEST_P(RealMatrixFiles, ReadWithDimensionsEntriesAndValues)
{
    REQUIRE_MATRICES();
    const auto &c = GetParam();
    auto m = read_crs(matrix_dir() / c.name);
    ASSERT_TRUE(m) << c.name;
    EXPECT_EQ(m->header.format, mm_coordinate);
    EXPECT_EQ(m->header.field, mm_real);
    EXPECT_EQ(m->header.rows, c.rows);
    EXPECT_EQ(m->header.cols, c.cols);
    EXPECT_EQ(m->header.entries, c.lines);
    EXPECT_EQ(m->stored(), c.stored);
    // Row starts must not decrease, but equal neighbours are fine and mean an empty row. ASSERT
    // stops at the first bad row instead of reporting hundreds.
    for (int r = 0; r < c.rows; ++r) ASSERT_LE(m->row_ptr[r], m->row_ptr[r + 1]);
    for (int col : m->col_idx) ASSERT_TRUE(col >= 0 && col < c.cols);
    // empty.mtx has no entry to look up, so its last three fields are only placeholders.
    if (c.stored > 0) {
        auto v = m->at(c.i, c.j);
        ASSERT_TRUE(v) << "(" << c.i << ", " << c.j << ") not stored";
        EXPECT_DOUBLE_EQ(*v, c.value);
    }
}

// Spot checks count from 0 and the files from 1, so line "16 1" is stored at (15, 0) and its
// mirror at (0, 15). The skew-symmetric file doubles from 10 to 20, since each of its lines gets a
// mirror.
INSTANTIATE_TEST_SUITE_P(
    Files, RealMatrixFiles,
    testing::Values(
        // symmetric: the mirrored entry of line "16 1 -9.960159"
        real_file_case{"494_bus.mtx", 494, 494, 1080, 1666, 0, 15, -9.960159},
        real_file_case{"LFAT5.mtx", 14, 14, 30, 46, 0, 3, -94.2528},
        real_file_case{"cage5.mtx", 37, 37, 233, 233, 1, 0, .0600221336916696},
        real_file_case{"west0067.mtx", 67, 67, 294, 294, 4, 0, -.2788416},
        real_file_case{"comments_west0067.mtx", 67, 67, 295, 295, 5, 0, -.2680186},
        real_file_case{"lfat5b.mtx", 14, 14, 46, 46, 4, 0, .12698681629350606},
        // skew-symmetric: the mirror of "6 5 -.18161721472946568" is negated
        real_file_case{"skew_fp64.mtx", 6, 6, 10, 20, 4, 5, .18161721472946568},
        real_file_case{"empty.mtx", 3, 4, 0, 0, 0, 0, 0.0}),
    [](const auto &info) { return test_name(info.param.name); });

TEST(RealMatrixFiles, SymmetricExpansionMatchesTheMirror)
{
    REQUIRE_MATRICES();
    auto m = read_crs(matrix_dir() / "494_bus.mtx");
    ASSERT_TRUE(m);
    for (int i = 0; i < m->header.rows; ++i)
        for (int k = m->row_ptr[i]; k < m->row_ptr[i + 1]; ++k) {
            // Row i and column j trade places in the lookup. The values are compared exactly
            // because a mirrored entry is a copy and involves no arithmetic.
            auto mirror = m->at(m->col_idx[k], i);
            ASSERT_TRUE(mirror);
            ASSERT_EQ(*mirror, m->values[k]);
        }
}

TEST(RealMatrixFiles, SpecialValuesAreKept)
{
    REQUIRE_MATRICES();
    auto skew = read_crs(matrix_dir() / "skew_fp64.mtx");
    ASSERT_TRUE(skew);
    // Infinity has to survive parsing, and mirroring has to flip its sign like that of a finite
    // value.
    EXPECT_EQ(*skew->at(4, 0), INFINITY);
    EXPECT_EQ(*skew->at(0, 4), -INFINITY);
    auto comments = read_crs(matrix_dir() / "comments_west0067.mtx");
    ASSERT_TRUE(comments);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this entry.
    EXPECT_TRUE(std::isnan(*comments->at(0, 0)));
}

struct refused_case {
    const char *name;
    const char *message;
    friend void PrintTo(const refused_case &c, std::ostream *os) { *os << c.name; }
};

class FilesNotReadAsCrs : public testing::TestWithParam<refused_case> {};

TEST_P(FilesNotReadAsCrs, RefusedWithTheFieldOrFormatMessage)
{
    REQUIRE_MATRICES();
    const auto &c = GetParam();
    std::string err = stderr_of([&] { EXPECT_FALSE(read_crs(matrix_dir() / c.name)); });
    // The whole output is compared, so the header must have been read without a complaint and the
    // entry reader must print this one line and nothing else.
    EXPECT_EQ(err, c.message);
}

// complex.mtx is an array file with a complex field, so both checks would refuse it. The expected
// message shows that the format is tested before the field.
INSTANTIATE_TEST_SUITE_P(
    Files, FilesNotReadAsCrs,
    testing::Values(
        refused_case{"arrow.mtx", "Error: mm_read_crs: header->field != mm_real\n"},
        refused_case{"onec.mtx", "Error: mm_read_crs: header->field != mm_real\n"},
        refused_case{"w156.mtx", "Error: mm_read_crs: header->field != mm_real\n"},
        refused_case{"complex.mtx", "Error: mm_read_crs: header->format != mm_coordinate\n"},
        refused_case{"fullrsa.mtx", "Error: mm_read_crs: header->format != mm_coordinate\n"}),
    [](const auto &info) { return test_name(info.param.name); });

TEST(ArrayFiles, HeaderGivesRowsTimesColumnsEntries)
{
    REQUIRE_MATRICES();
    file_ptr file = open_file(matrix_dir() / "complex.mtx");
    ASSERT_TRUE(file);
    mm_header h{};
    ASSERT_EQ(mm_read_header(file.get(), &h), 0);
    EXPECT_EQ(h.format, mm_array);
    EXPECT_EQ(h.field, mm_complex);
    EXPECT_EQ(h.symmetry, mm_general);
    EXPECT_EQ(h.rows, 3);
    EXPECT_EQ(h.cols, 3);
    // The size line of an array file gives only rows and columns, so the count is their product, 3
    // * 3 = 9.
    EXPECT_EQ(h.entries, 9);
    double *band = nullptr;
    int kl = -1, ku = -1;
    std::string err =
        stderr_of([&] { EXPECT_EQ(mm_read_band(file.get(), &h, &band, &kl, &ku, 0), -1); });
    EXPECT_EQ(err, "Error: mm_read_band: header->format != mm_coordinate\n");
}

// ---------------------------------------------------------------- bad files

TEST(BadFiles, EveryOneIsRefusedWithAMessage)
{
    REQUIRE_MATRICES();
    // Counting the files keeps the test from passing when the folder holds no .mtx file at all.
    int seen = 0;
    for (const auto &item : fs::directory_iterator(matrix_dir() / "bad")) {
        if (item.path().extension() != ".mtx") continue;
        ++seen;
        std::string err;
        err = stderr_of([&] { EXPECT_FALSE(read_crs(item.path())) << item.path(); });
        // The wrappers also return nullopt, without printing anything, when a file cannot be
        // opened. Asking for a message makes sure that the reader itself refused it.
        EXPECT_NE(err.find("Error: "), std::string::npos) << item.path();
        err = stderr_of([&] { EXPECT_FALSE(read_band(item.path(), 1)) << item.path(); });
        EXPECT_NE(err.find("Error: "), std::string::npos) << item.path();
    }
    EXPECT_GT(seen, 0);
}

struct bad_text_case {
    const char *label;
    const char *text;
    const char *message; // a line the reader must print
    friend void PrintTo(const bad_text_case &c, std::ostream *os) { *os << c.label; }
};

// Each case is a complete small file with one defect, read once as compressed rows and once as a
// band.
class BadText : public testing::TestWithParam<bad_text_case> {};

TEST_P(BadText, RefusedWithItsMessage)
{
    const auto &c = GetParam();
    scratch_file file(c.text);
    std::string err = stderr_of([&] { EXPECT_FALSE(read_crs(file.path())); });
    // A substring is enough here, because the reader may print further lines about the same
    // defect.
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    err = stderr_of([&] { EXPECT_FALSE(read_band(file.path(), 0)); });
    // The listed messages can name mm_read_crs, so the band reader is only required to print some
    // error.
    EXPECT_NE(err.find("Error: "), std::string::npos) << err;
}

// The cases follow the order of reading: banner, size line, then data. Several sit just beyond
// what int holds: 100000 * 100000 is 10^10 against a maximum of 2147483647, and the column
// 4294967297 is 2^32 + 1, which would pass as a valid 1 if cut to 32 bits. The count of 2147483647
// comes with three lines, so reading has to stop at entry 4. A comment line is accepted before the
// size line but refused among the data.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadText,
    testing::Values(
        bad_text_case{"no_banner", "", "Error: mm_read_header: cannot read header fields\n"},
        bad_text_case{"four_words", "%%MatrixMarket matrix coordinate real\n1 1 0\n",
                      "Error: mm_read_header: cannot parse header fields\n"},
        bad_text_case{"no_percent_signs", "MatrixMarket matrix coordinate real general\n",
                      "Error: mm_read_header: invalid magic string.\n"},
        bad_text_case{"Matrix_word", "%%MatrixMarket Matrix coordinate real general\n",
                      "Error: mm_read_header: invalid magic string.\n"},
        bad_text_case{"format", "%%MatrixMarket matrix dense real general\n",
                      "Error: mm_read_header: invalid format.\n"},
        bad_text_case{"pattern", "%%MatrixMarket matrix coordinate pattern general\n",
                      "Error: mm_read_header: invalid field.\n"},
        bad_text_case{"hermitian", "%%MatrixMarket matrix coordinate complex hermitian\n",
                      "Error: mm_read_header: invalid symmetry.\n"},
        bad_text_case{"only_comments", "%%MatrixMarket matrix coordinate real general\n% c\n",
                      "Error: mm_read_header: cannot read metrics.\n"},
        bad_text_case{"blank_size_line",
                      "%%MatrixMarket matrix coordinate real general\n% c\n\n2 2 0\n",
                      "Error: mm_read_header: cannot parse metrics.\n"},
        bad_text_case{"size_overflows_int",
                      "%%MatrixMarket matrix coordinate real general\n99999999999 2 1\n",
                      "Error: mm_read_header: cannot parse metrics.\n"},
        bad_text_case{"negative_rows", "%%MatrixMarket matrix coordinate real general\n-3 3 0\n",
                      "Error: mm_read_header: negative matrix size.\n"},
        bad_text_case{"array_product_overflows",
                      "%%MatrixMarket matrix array real general\n100000 100000\n",
                      "Error: mm_read_header: matrix dimensions too large.\n"},
        bad_text_case{"fewer_lines_than_entries",
                      "%%MatrixMarket matrix coordinate real general\n2 2 5\n",
                      "Error: mm_read_crs: entry 1 of 5 cannot be read\n"},
        bad_text_case{"huge_entry_count_few_lines",
                      "%%MatrixMarket matrix coordinate real general\n1 1 2147483647\n"
                      "1 1 1\n1 1 2\n1 1 3\n",
                      "Error: mm_read_crs: entry 4 of 2147483647 cannot be read\n"},
        bad_text_case{"zero_rows_with_entries",
                      "%%MatrixMarket matrix coordinate real general\n0 3 1\n1 1 1\n",
                      "entry 1: index (1, 1) outside 0 x 3"},
        bad_text_case{"symmetric_not_square",
                      "%%MatrixMarket matrix coordinate real symmetric\n3 4 1\n1 1 1\n",
                      "Error: mm_read_header: symmetric matrix is not square.\n"},
        bad_text_case{"column_out_of_range",
                      "%%MatrixMarket matrix coordinate real general\n2 2 1\n1 3 1.0\n",
                      "entry 1: index (1, 3) outside 2 x 2"},
        bad_text_case{"index_overflows",
                      "%%MatrixMarket matrix coordinate real general\n2 2 1\n1 4294967297 1.0\n",
                      "Error: mm_read_index: cannot parse data.\n"},
        bad_text_case{"missing_value",
                      "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 1.0\n2 2\n",
                      "Error: mm_read_indexed_element: cannot parse data\n"},
        bad_text_case{"value_with_junk",
                      "%%MatrixMarket matrix coordinate real general\n2 2 1\n1 1 1.5x\n",
                      "Error: mm_read_indexed_element: cannot parse data\n"},
        bad_text_case{"fractional_index",
                      "%%MatrixMarket matrix coordinate real general\n2 2 1\n1.5 1 1.0\n",
                      "Error: mm_read_index: cannot parse data.\n"},
        bad_text_case{"comment_among_data",
                      "%%MatrixMarket matrix coordinate real general\n2 2 2\n1 1 1\n% c\n",
                      "Error: mm_read_index: cannot parse data.\n"},
        bad_text_case{"truncated",
                      "%%MatrixMarket matrix coordinate real general\n3 3 3\n1 1 1.0\n",
                      "Error: mm_read_index: cannot read data.\n"}),
    [](const auto &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- behaviour

TEST(Header, CommentLinesAreSkippedAndSizesRead)
{
    scratch_file file("%%MatrixMarket matrix coordinate real skew-symmetric\n"
                      "% one\n%two\n4 4 3\n");
    // Declared after the scratch file, the handle is destroyed first, so the file is closed before
    // its directory is removed.
    file_ptr f = open_file(file.path());
    mm_header h{};
    ASSERT_EQ(mm_read_header(f.get(), &h), 0);
    EXPECT_EQ(h.format, mm_coordinate);
    EXPECT_EQ(h.field, mm_real);
    EXPECT_EQ(h.symmetry, mm_skew_symmetric);
    EXPECT_EQ(h.rows, 4);
    EXPECT_EQ(h.cols, 4);
    EXPECT_EQ(h.entries, 3);
}

TEST(Header, OverlongCommentLineIsOneLine)
{
    // The tail of a comment longer than the line buffer must not be taken
    // for the size line.
    std::string text = "%%MatrixMarket matrix coordinate real general\n%";
    // The filler is digits so that a leftover piece of the comment would look like numbers and not
    // be rejected as plain text.
    text += std::string(3000, '7');
    text += "\n2 2 1\n2 1 4.5\n";
    scratch_file file(text);
    auto m = read_crs(file.path());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header.rows, 2);
    EXPECT_EQ(*m->at(1, 0), 4.5);
}

// The fourth line, "2 1 -1.5", goes to the end of row 1 and its mirror to the end of row 0. Row 1
// therefore holds column 1 before column 0, which shows that rows are not sorted. Diagonal entries
// are not mirrored, so 4 lines become 5 entries.
TEST(Crs, SymmetricEntriesStoredInFileOrder)
{
    scratch_file file("%%MatrixMarket matrix coordinate real symmetric\n3 3 4\n"
                      "1 1 1.0\n2 2 2.0\n3 3 3.0\n2 1 -1.5\n");
    auto m = read_crs(file.path());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->row_ptr, (std::vector<int>{0, 2, 4, 5}));
    EXPECT_EQ(m->col_idx, (std::vector<int>{0, 1, 1, 0, 2}));
    EXPECT_EQ(m->values, (std::vector<double>{1.0, -1.5, 2.0, -1.5, 3.0}));
}

// Every data line is a stored entry, also where the lines outnumber the
// matrix elements: what repeated entries mean is for the consumer.
TEST(Crs, RepeatedEntriesAreEachStored)
{
    scratch_file file("%%MatrixMarket matrix coordinate real general\n1 1 3\n"
                      "1 1 1.0\n1 1 2.0\n1 1 4.0\n");
    auto m = read_crs(file.path());
    ASSERT_TRUE(m);
    // The single row runs from 0 to 3 although the matrix has one element; the three values are
    // neither summed nor overwritten.
    EXPECT_EQ(m->row_ptr, (std::vector<int>{0, 3}));
    EXPECT_EQ(m->col_idx, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(m->values, (std::vector<double>{1.0, 2.0, 4.0}));
}

TEST(Crs, SkewSymmetricMirrorIsNegated)
{
    scratch_file file("%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 1\n2 1 5\n");
    auto m = read_crs(file.path());
    ASSERT_TRUE(m);
    EXPECT_EQ(*m->at(1, 0), 5.0);
    EXPECT_EQ(*m->at(0, 1), -5.0);
    // One line yields two entries, and no zero diagonal is added for a skew-symmetric matrix.
    EXPECT_EQ(m->stored(), 2);
}

TEST(Crs, CrlfLinesAndExtraFieldsAccepted)
{
    // The carriage return stays at the end of each line and must count as blank space, unlike the
    // x in the refused value 1.5x. The value +2.5e1 covers a leading plus sign and an exponent.
    scratch_file file("%%MatrixMarket matrix coordinate real general\r\n2 3 2\r\n"
                      "1 3 +2.5e1\r\n2 1 -0.5\r\n");
    auto m = read_crs(file.path());
    ASSERT_TRUE(m);
    EXPECT_EQ(*m->at(0, 2), 25.0);
    EXPECT_EQ(*m->at(1, 0), -0.5);
}

// The three readers share one file position, so the calls must follow the order of the lines. Each
// has to consume its line to the end, or the next would start in the middle of it.
TEST(LineReaders, ReadOneLineEach)
{
    scratch_file file("2.5\n3 4 trailing words\n5 6 -7e-1\n");
    file_ptr f = open_file(file.path());
    double v = 0;
    int i = 0, j = 0;
    ASSERT_EQ(mm_read_element(f.get(), &v), 0);
    EXPECT_EQ(v, 2.5);
    // Words after the two indices are ignored. The indices come back as written in the file,
    // counted from 1; the shift to 0 shows only in the assembled matrices.
    ASSERT_EQ(mm_read_index(f.get(), &i, &j), 0);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(j, 4);
    ASSERT_EQ(mm_read_indexed_element(f.get(), &i, &j, &v), 0);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(j, 6);
    EXPECT_EQ(v, -0.7);
    // All three lines are used up, so this read meets the end of the file, which has to give -1
    // and a message.
    std::string err = stderr_of([&] { EXPECT_EQ(mm_read_element(f.get(), &v), -1); });
    EXPECT_EQ(err, "Error: mm_read_element: cannot read data.\n");
}

TEST(Band, GeneralTridiagonalWithAndWithoutLuSpace)
{
    scratch_file file("%%MatrixMarket matrix coordinate real general\n3 3 7\n"
                      "1 1 1\n2 1 2\n1 2 3\n2 2 4\n3 2 5\n2 3 6\n3 3 7\n");
    // The values 1 to 7 follow the matrix column by column, so the band lists them in ascending
    // order and a misplaced one stands out.
    auto plain = read_band(file.path(), 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->kl, 1);
    EXPECT_EQ(plain->ku, 1);
    // Column j holds rows ku + i - j: (j-1, j), (j, j), (j+1, j).
    EXPECT_EQ(plain->band, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 0}));
    auto lu = read_band(file.path(), 1);
    ASSERT_TRUE(lu);
    // With LU space each column grows from 3 to 4 places. The extra zero comes at its front, above
    // the superdiagonal.
    EXPECT_EQ(lu->band, (std::vector<double>{0, 0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 0}));
}

TEST(Band, SymmetricExpandsAndUpperEntriesDoNotWiden)
{
    scratch_file lower("%%MatrixMarket matrix coordinate real skew-symmetric\n2 2 1\n2 1 5\n");
    auto m = read_band(lower.path(), 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kl, 1);
    EXPECT_EQ(m->ku, 1);
    // The 5 at (2, 1) lies below the diagonal and its mirror, -5, above it. The columns are {0, 0,
    // 5} and {-5, 0, 0}, with zeros for the diagonal that the file does not list.
    EXPECT_EQ(m->band, (std::vector<double>{0, 0, 5, -5, 0, 0}));

    scratch_file upper("%%MatrixMarket matrix coordinate real symmetric\n3 3 2\n1 1 1\n1 3 9\n");
    m = read_band(upper.path(), 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kl, 0);
    EXPECT_EQ(m->ku, 0);
    // The 9 at (1, 3) lies above the diagonal, so it neither widens the band nor appears in it.
    // What remains is the diagonal, one place per column.
    EXPECT_EQ(m->band, (std::vector<double>{1, 0, 0}));
}

} // namespace
