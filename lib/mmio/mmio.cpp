/*
 * Reads Matrix Market files into compressed rows or band storage. mm_read_header comes first: it
 * checks the banner and sizes and leaves the file at the first data line, where the matrix readers
 * must start. These readers go through the data twice, once to learn the size of the result and
 * once to fill it, so the file must allow repositioning. Failures print a message to stderr and
 * return -1; finished arrays pass to the caller, who releases them with free.
 */
#include "mmio.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

constexpr int line_size = 1024;

struct line_buffer {
    char text[line_size];
};

// One line of at most line_size-1 characters; the rest of a longer line is
// skipped so that it cannot be taken for the next line.
bool read_line(FILE *file, line_buffer &line)
{
    // False means that nothing could be read, usually because the file has ended.
    if (!std::fgets(line.text, line_size, file)) return false;
    // A missing newline means either a line that was too long or a last line without one; the loop
    // stops at EOF for the latter. c is an int so that EOF differs from every character.
    if (!std::strchr(line.text, '\n')) {
        int c;
        while ((c = std::getc(file)) != EOF && c != '\n') {}
    }
    return true;
}

bool at_token_end(const char *p)
{
    // isspace is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    return *p == '\0' || std::isspace(static_cast<unsigned char>(*p));
}

// A decimal int as "%d" reads it, but refused when it overflows or runs
// into other characters ("2.5", "1x").
bool parse_int(const char *&p, int &out)
{
    char *end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse a
    // good number.
    errno = 0;
    long value = std::strtol(p, &end, 10);
    // The comparison with the int limits matters where long is wider than int. For "2.5" strtol
    // stops at the point, which is no token end, so the number is refused.
    if (end == p || errno == ERANGE || value < INT_MIN || value > INT_MAX || !at_token_end(end))
        return false;
    out = static_cast<int>(value);
    // p moves only on success and then stands just behind the number. For "12 7" it is left at "
    // 7", and the next call skips the blank itself.
    p = end;
    return true;
}

// A number as "%le" reads it, but the whole token must be the number
// ("nan-ish" is not NaN).
bool parse_double(const char *&p, double &out)
{
    char *end = nullptr;
    double value = std::strtod(p, &end);
    if (end == p || !at_token_end(end)) return false;
    out = value;
    p = end;
    return true;
}

// The views point into text, so they are valid only until that buffer is overwritten.
std::vector<std::string_view> split_words(const char *text)
{
    std::vector<std::string_view> words;
    const char *p = text;
    while (*p) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        const char *start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (p != start) words.emplace_back(start, static_cast<size_t>(p - start));
    }
    return words;
}

// Returns the position of word in names, or -1. Callers store the position as the header code and
// compare it with constants such as mm_array, so the order of the names matters. The comparison is
// case-sensitive.
int word_code(std::string_view word, std::initializer_list<std::string_view> names)
{
    int code = 0;
    for (std::string_view name : names) {
        if (word == name) return code;
        ++code;
    }
    return -1;
}

int fail(const char *message)
{
    std::fputs(message, stderr);
    return -1;
}

bool parse_size_line(const char *text, mm_header &header)
{
    const char *p = text;
    if (!parse_int(p, header.rows) || !parse_int(p, header.cols)) return false;
    // An array file gives just rows and columns; entries stays 0 until check_size computes it. A
    // coordinate line such as "3 4 5" must also supply the entry count.
    if (header.format == mm_array) return true;
    return parse_int(p, header.entries);
}

// Sizes a reader can act on without absurd allocations or int overflow.
int check_size(mm_header &header)
{
    if (header.rows < 0 || header.cols < 0 || header.entries < 0)
        return fail("Error: mm_read_header: negative matrix size.\n");
    if (header.rows > MM_MAX_DIMENSION || header.cols > MM_MAX_DIMENSION)
        return fail("Error: mm_read_header: matrix dimensions too large.\n");
    // The product is formed in 64 bits because two valid int dimensions can exceed int together. A
    // 3 x 4 array gets entries = 12.
    const int64_t elements = int64_t{header.rows} * header.cols;
    if (header.format == mm_array) {
        if (elements > INT_MAX)
            return fail("Error: mm_read_header: matrix dimensions too large.\n");
        header.entries = static_cast<int>(elements);
    }
    // A coordinate file may list more entries than the matrix has elements
    // (repeated positions); the readers allocate by what they count.
    if (header.symmetry != mm_general && header.rows != header.cols)
        return fail("Error: mm_read_header: symmetric matrix is not square.\n");
    return 0;
}

// The arrays come from calloc and leave through a C interface, so they need free rather than
// delete[]. Until release() hands them over, each early return frees them.
struct malloc_deleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using malloc_ptr = std::unique_ptr<T[], malloc_deleter>;

template <typename T> malloc_ptr<T> allocate_zeroed(int64_t count)
{
    // At least one element is requested, because calloc may return null for zero; null from here
    // thus means out of memory, even for an empty matrix. The zero fill is relied upon by the
    // counts and the band.
    if (count < 1) count = 1;
    return malloc_ptr<T>(static_cast<T *>(std::calloc(static_cast<size_t>(count), sizeof(T))));
}

// One coordinate entry, 0-based, after its indices were checked.
struct entry {
    int i;
    int j;
    double value;
};

// Reads the data lines of a coordinate file one pass at a time, checking
// every index against the header; the caller names itself in messages.
class entry_pass {
public:
    entry_pass(FILE *file, const mm_header &header, const char *caller)
        : file_(file), header_(header), caller_(caller)
    {
    }

    // Next entry of a counting pass (value not read).
    bool next_index(entry &e) { return next(e, false); }
    // Next entry of a filling pass.
    bool next_element(entry &e) { return next(e, true); }

private:
    // e is written only when the line was read and both indices are in range, so callers can use
    // it as an array index without another check.
    bool next(entry &e, bool with_value)
    {
        int i = 0, j = 0;
        double value = 0.0;
        // The counting pass does not parse the value, so a malformed number is reported only in
        // the filling pass. Both calls consume one whole line, which keeps the passes in step.
        const int status = with_value ? mm_read_indexed_element(file_, &i, &j, &value)
                                      : mm_read_index(file_, &i, &j);
        ++line_;
        if (status != 0) {
            std::fprintf(stderr, "Error: %s: entry %d of %d cannot be read\n", caller_, line_,
                         header_.entries);
            return false;
        }
        if (i < 1 || i > header_.rows || j < 1 || j > header_.cols) {
            std::fprintf(stderr, "Error: %s: entry %d: index (%d, %d) outside %d x %d\n", caller_,
                         line_, i, j, header_.rows, header_.cols);
            return false;
        }
        // The file counts from 1: a line "2 3 5.0" becomes i = 1, j = 2.
        e = {i - 1, j - 1, value};
        return true;
    }

    FILE *file_;
    // Held by reference, so the header must outlive the pass.
    const mm_header &header_;
    const char *caller_;
    int line_ = 0;
};

int check_coordinate_real(const mm_header &header, const char *caller)
{
    if (header.format != mm_coordinate) {
        std::fprintf(stderr, "Error: %s: header->format != mm_coordinate\n", caller);
        return -1;
    }
    if (header.field != mm_real) {
        std::fprintf(stderr, "Error: %s: header->field != mm_real\n", caller);
        return -1;
    }
    return 0;
}

bool remember_position(FILE *file, fpos_t &start, const char *caller)
{
    if (std::fgetpos(file, &start) == 0) return true;
    std::fprintf(stderr, "Error: %s: cannot reposition the file\n", caller);
    return false;
}

bool rewind_to(FILE *file, const fpos_t &start, const char *caller)
{
    if (std::fsetpos(file, &start) == 0) return true;
    std::fprintf(stderr, "Error: %s: cannot reposition the file\n", caller);
    return false;
}

// A symmetric file lists an off-diagonal element once for two places. Diagonal entries are
// excluded, or they would be stored twice.
bool mirrored(const mm_header &header, const entry &e)
{
    return header.symmetry != mm_general && e.i != e.j;
}

double mirror_value(const mm_header &header, double value)
{
    return header.symmetry == mm_skew_symmetric ? -value : value;
}

// Builds the rows by counting, summing and placing. Repeated positions stay separate entries, and
// each row keeps the order in which the file supplies its entries, so columns need not ascend. The
// output pointers are set only after everything has succeeded.
int read_crs(FILE *file, const mm_header &header, double **values, int **row_ptr, int **col_idx)
{
    const char *caller = "mm_read_crs";
    if (check_coordinate_real(header, caller) != 0) return -1;
    fpos_t start;
    if (!remember_position(file, start, caller)) return -1;

    // Counting pass: row r's count goes into starts[r+1].
    auto starts = allocate_zeroed<int>(int64_t{header.rows} + 1);
    if (!starts) return fail("Error: mm_read_crs: out of memory\n");
    entry e{};
    entry_pass counting(file, header, caller);
    for (int k = 0; k < header.entries; ++k) {
        if (!counting.next_index(e)) return -1;
        ++starts[e.i + 1];
        // The mirrored entry belongs to row e.j and must be counted under the same condition as in
        // the filling pass, or that row would run out of space.
        if (mirrored(header, e)) ++starts[e.j + 1];
    }
    // Counts become row starts: 2, 0, 1 give 0, 2, 2, 3. The sum is 64-bit because mirroring can
    // nearly double the entry count; it is checked before it is stored as int.
    int64_t total = 0;
    for (int r = 0; r < header.rows; ++r) {
        total += starts[r + 1];
        if (total > INT_MAX) return fail("Error: mm_read_crs: too many entries\n");
        starts[r + 1] = static_cast<int>(total);
    }

    if (!rewind_to(file, start, caller)) return -1;
    auto stored_values = allocate_zeroed<double>(total);
    auto columns = allocate_zeroed<int>(total);
    auto cursor = allocate_zeroed<int>(header.rows);
    if (!stored_values || !columns || !cursor) return fail("Error: mm_read_crs: out of memory\n");
    // cursor[r] is the next free position of row r. It is a copy because starts must keep the row
    // bounds for the check in store and for the result.
    std::memcpy(cursor.get(), starts.get(), sizeof(int) * static_cast<size_t>(header.rows));

    auto store = [&](int row, int column, double value) {
        if (cursor[row] >= starts[row + 1]) return false; // the file changed between the two passes
        columns[cursor[row]] = column;
        stored_values[cursor[row]] = value;
        ++cursor[row];
        return true;
    };
    entry_pass filling(file, header, caller);
    for (int k = 0; k < header.entries; ++k) {
        if (!filling.next_element(e)) return -1;
        bool stored = store(e.i, e.j, e.value);
        if (stored && mirrored(header, e)) stored = store(e.j, e.i, mirror_value(header, e.value));
        if (!stored) return fail("Error: mm_read_crs: entries differ between the two passes\n");
    }

    *values = stored_values.release();
    *row_ptr = starts.release();
    *col_idx = columns.release();
    return 0;
}

// Finds the bandwidths in the first pass and places the entries by columns in the second. The
// three outputs are set only on success.
int read_band(FILE *file, const mm_header &header, double **band, int *kl_out, int *ku_out,
              int lu_space)
{
    const char *caller = "mm_read_band";
    if (check_coordinate_real(header, caller) != 0) return -1;
    fpos_t start;
    if (!remember_position(file, start, caller)) return -1;

    int kl = 0, ku = 0;
    entry e{};
    entry_pass counting(file, header, caller);
    for (int k = 0; k < header.entries; ++k) {
        if (!counting.next_index(e)) return -1;
        // In a general file kl is the largest i - j and ku the largest j - i. Otherwise only
        // entries below the diagonal widen the band, equally on both sides because of their mirror
        // images.
        if (header.symmetry == mm_general) {
            if (e.j < e.i) {
                if (e.i - e.j > kl) kl = e.i - e.j;
            } else if (e.j - e.i > ku) {
                ku = e.j - e.i;
            }
        } else if (e.i - e.j > kl) {
            kl = ku = e.i - e.j;
        }
    }

    // Each column takes ld elements. A nonzero lu_space puts kl extra rows above the band, where
    // an LU factorization with row exchanges has its fill; offset skips them.
    const int64_t ld = lu_space ? int64_t{2} * kl + ku + 1 : int64_t{kl} + ku + 1;
    const int64_t offset = lu_space ? kl : 0;
    const int64_t size = ld * header.cols;
    if (size > INT_MAX) return fail("Error: mm_read_band: band storage too large\n");
    if (!rewind_to(file, start, caller)) return -1;
    auto values = allocate_zeroed<double>(size);
    if (!values) return fail("Error: mm_read_band: out of memory\n");

    // Entries outside the band found by the counting pass (those above the
    // diagonal of a symmetric file) have no place in the array.
    auto store = [&](int i, int j, double value) {
        if (i - j > kl || j - i > ku) return;
        // With kl = ku = 1 and lu_space set, ld is 4 and offset 1. Element (1, 1) goes to 1 + 4 +
        // 1 = 6 and (2, 1), one below it, to 7, the last place of column 1. Positions that no
        // entry names stay zero.
        values[offset + int64_t{j} * ld + ku + i - j] = value;
    };
    entry_pass filling(file, header, caller);
    for (int k = 0; k < header.entries; ++k) {
        if (!filling.next_element(e)) return -1;
        store(e.i, e.j, e.value);
        if (mirrored(header, e)) store(e.j, e.i, mirror_value(header, e.value));
    }

    *band = values.release();
    *kl_out = kl;
    *ku_out = ku;
    return 0;
}

} // namespace

extern "C" int mm_read_header(FILE *file, mm_header *header)
{
    line_buffer line;
    if (!read_line(file, line)) return fail("Error: mm_read_header: cannot read header fields\n");
    const auto words = split_words(line.text);
    if (words.size() < 5) return fail("Error: mm_read_header: cannot parse header fields\n");
    if (words[0] != "%%MatrixMarket" || words[1] != "matrix")
        return fail("Error: mm_read_header: invalid magic string.\n");
    // Filled locally, so that *header changes only when the whole header is accepted.
    mm_header h{};
    if ((h.format = word_code(words[2], {"coordinate", "array"})) < 0)
        return fail("Error: mm_read_header: invalid format.\n");
    if ((h.field = word_code(words[3], {"integer", "real", "complex"})) < 0)
        return fail("Error: mm_read_header: invalid field.\n");
    if ((h.symmetry = word_code(words[4], {"general", "symmetric", "skew-symmetric"})) < 0)
        return fail("Error: mm_read_header: invalid symmetry.\n");
    // line still holds the banner, which itself begins with '%', so at least one more line is
    // read. That overwrites the text behind words, which must not be used from here on.
    while (line.text[0] == '%') {
        if (!read_line(file, line)) return fail("Error: mm_read_header: cannot read metrics.\n");
    }
    if (!parse_size_line(line.text, h))
        return fail("Error: mm_read_header: cannot parse metrics.\n");
    if (check_size(h) != 0) return -1;
    *header = h;
    return 0;
}

extern "C" int mm_read_element(FILE *file, double *value)
{
    line_buffer line;
    if (!read_line(file, line)) return fail("Error: mm_read_element: cannot read data.\n");
    const char *p = line.text;
    // Only the first number of the line is used; the line is consumed whole, so each call needs a
    // line of its own.
    if (!parse_double(p, *value)) return fail("Error: mm_read_element: cannot parse data.\n");
    return 0;
}

extern "C" int mm_read_index(FILE *file, int *i, int *j)
{
    line_buffer line;
    if (!read_line(file, line)) return fail("Error: mm_read_index: cannot read data.\n");
    const char *p = line.text;
    // Text after the second index is ignored, which lets this function also step over lines that
    // carry a value.
    if (!parse_int(p, *i) || !parse_int(p, *j))
        return fail("Error: mm_read_index: cannot parse data.\n");
    return 0;
}

extern "C" int mm_read_indexed_element(FILE *file, int *i, int *j, double *value)
{
    line_buffer line;
    if (!read_line(file, line)) return fail("Error: mm_read_indexed_element: cannot read data\n");
    const char *p = line.text;
    // The three calls run from left to right and each moves p on, so their order is the order of
    // the fields. A failure may leave *i and *j already changed.
    if (!parse_int(p, *i) || !parse_int(p, *j) || !parse_double(p, *value))
        return fail("Error: mm_read_indexed_element: cannot parse data\n");
    return 0;
}

extern "C" int mm_read_crs(FILE *file, mm_header *header, double **values, int **row_ptr,
                           int **col_idx)
{
    // header must come from a successful mm_read_header, since its sizes are not checked again.
    return read_crs(file, *header, values, row_ptr, col_idx);
}

extern "C" int mm_read_band(FILE *file, mm_header *header, double **band, int *kl, int *ku,
                            int lu_space)
{
    return read_band(file, *header, band, kl, ku, lu_space);
}
