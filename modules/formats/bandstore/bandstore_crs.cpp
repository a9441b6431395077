/*
 * Converts a band matrix to compressed rows by walking the band row by row and skipping elements
 * whose bytes are all zero. Counting and filling share the same walk and the same test, so the
 * count is exactly the room that filling needs. The calls therefore run in the order count_stored,
 * make_room, fill_crs, with the band unchanged in between.
 */
#include "bandstore_crs.h"

#include <cstdlib>
#include <cstring>

namespace bandstore {

namespace {

// Comparing bytes rather than values lets one test serve every element type: a complex element
// with a zero real part stays if its imaginary part has a bit set.
template <class T> bool stored(const T &element)
{
    static const unsigned char zero[sizeof(T)] = {};
    return memcmp(&element, zero, sizeof(T)) != 0;
}

// Calls visit(i, j, element) for every stored element, row by row.
template <class T, class F> void each_stored(const velm_object *matrix, F &&visit)
{
    const band_storage *band = record_of(matrix);
    const T *values = static_cast<const T *>(band->values);
    // Rows past this bound are never visited, so a visitor that needs every row must finish the
    // rest itself, as fill_crs does.
    const int64_t rows = rows_reaching_band(rows_of(matrix), cols_of(matrix), band);
    for (int64_t i = 0; i < rows; ++i) {
        const span s = band_columns_of_row(i, cols_of(matrix), band);
        for (int64_t j = s.first; j <= s.last; ++j) {
            const T &element = values[band_offset(i, j, band)];
            if (stored(element)) visit(i, j, element);
        }
    }
}

} // namespace

int32_t count_stored(const velm_object *matrix)
{
    return velm_elements::with_element_type(matrix->precision, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        int64_t count = 0;
        each_stored<T>(matrix, [&](int64_t, int64_t, const T &) { ++count; });
        // A band never holds more than 2^31 - 1 elements.
        return (int32_t)count;
    });
}

bool make_room(crs_record *record, int precision, int32_t nnz)
{
    // At least one entry is requested because realloc with size 0 may free the block and return
    // null, which would look like a failure.
    const int64_t room = nnz > 0 ? nnz : 1;
    const int size = velm_element_size(precision);
    if (!velm_memory_admit(room * (size + (int64_t)sizeof(int32_t)), "compressed-row matrix"))
        return false;
    void *values = realloc(record->values, (size_t)(room * size));
    // Each pointer is stored as soon as its realloc succeeds, since the old block may be gone by
    // then. If the other call fails, the record still owns two valid pointers.
    if (values) record->values = values;
    void *columns = realloc(record->col_idx, (size_t)room * sizeof(int32_t));
    if (columns) record->col_idx = static_cast<int32_t *>(columns);
    if (!values || !columns) {
        velm::error("out of memory (compressed-row matrix: %lld entries)", (long long)room);
        return false;
    }
    return true;
}

// row_ptr must already have one entry more than the matrix has rows; make_room does not grow it.
void fill_crs(const velm_object *matrix, crs_record *record)
{
    velm_elements::with_element_type(matrix->precision, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T *values = static_cast<T *>(record->values);
        int32_t next = 0;
        int64_t row = 0;
        record->row_ptr[0] = 0;
        each_stored<T>(matrix, [&](int64_t i, int64_t j, const T &element) {
            // Closes all rows before i, including empty ones. With two entries in row 0, one in
            // row 2 and four rows in all, row_ptr ends as 0, 2, 2, 3, 3.
            for (; row < i; ++row) record->row_ptr[row + 1] = next;
            values[next] = element;
            record->col_idx[next] = (int32_t)j;
            ++next;
        });
        for (; row < rows_of(matrix); ++row) record->row_ptr[row + 1] = next;
        record->nnz = next;
        return 0;
    });
}

} // namespace bandstore
