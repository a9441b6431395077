// A(rows, cols) of a compressed-row matrix: a scalar, a row or column vector,
// a block copy when both lists are single ranges, or a general selection.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "rowsparse_format.h"

namespace rowsparse {

namespace {

// The lengths and shapes of the two index lists choose one of four paths: a scalar, a vector, a
// block copy or a general selection. All indices are 0-based here and are checked against the
// matrix before a path reads row_ptr with them. Scalars and vectors look up the first matching
// entry per position, while the two matrix paths build a new compressed-row record that holds
// every matching entry. Null stands for failure on all paths.
constexpr const char *unit = "rowsparse_format";

struct positions_deleter {
    void operator()(int32_t *p) const { free(p); }
};
using positions = std::unique_ptr<int32_t, positions_deleter>;

// The value of the first entry of row r in column c, or zero.
template <class T> T first_match(const crs_record *record, int32_t r, int32_t c)
{
    const T *values = values_of<T>(record);
    // The scan covers the whole row and so does not depend on the columns being sorted.
    for (int32_t k = record->row_ptr[r]; k < record->row_ptr[r + 1]; ++k)
        if (record->col_idx[k] == c) return values[k];
    return T{};
}

velm_object *new_scalar(int precision, const void *value)
{
    velm_object *scalar = velm_object_new_scalar(precision);
    if (scalar) memcpy(&scalar->u.scalar, value, (size_t)velm_element_size(precision));
    return scalar;
}

bool within(const int32_t *p, int32_t count, int32_t limit)
{
    // An empty list passes, since there is no index to reject.
    for (int32_t k = 0; k < count; ++k)
        if (p[k] < 0 || p[k] >= limit) return false;
    return true;
}

template <class T>
velm_object *select_vector(const velm_object *A, const int32_t *R, int32_t m, const int32_t *C,
                           int32_t n)
{
    const crs_record *record = record_of(A);
    // The caller has dealt with the 1 x 1 case, so exactly one of m and n is 1 here and m alone
    // decides the orientation.
    const bool row = m == 1;
    velm_object *v = row ? velm_object_new_row_vector(A->precision, n)
                         : velm_object_new_column_vector(A->precision, m);
    if (!v) return nullptr;
    T *out = static_cast<T *>(v->u.vector.data);
    if (row)
        for (int32_t t = 0; t < n; ++t) out[t] = first_match<T>(record, R[0], C[t]);
    else
        for (int32_t s = 0; s < m; ++s) out[s] = first_match<T>(record, R[s], C[0]);
    return v;
}

// Bounds are inclusive on both ends, and r1 = r0 - 1 stands for an empty row range. Entries keep
// their stored order within a row.
template <class T>
velm_object *block_copy(const velm_object *A, int32_t r0, int32_t r1, int32_t c0, int32_t c1)
{
    const crs_record *from = record_of(A);
    const int32_t m = r1 - r0 + 1;
    // Each source entry is copied at most once, so the source's entry count is enough room; the
    // surplus is given back by shrink_record.
    crs_record *to = velm_crs_allocate(A->precision, m, from->nnz);
    if (!to) return nullptr;
    const T *in = values_of<T>(from);
    T *out = values_of<T>(to);
    int32_t count = 0;
    for (int64_t s = r0; s <= r1; ++s) {
        to->row_ptr[s - r0] = count;
        for (int32_t k = from->row_ptr[s]; k < from->row_ptr[s + 1]; ++k) {
            const int32_t u = from->col_idx[k];
            if (u < c0 || u > c1) continue;
            // Columns are renumbered from the start of the block: with c0 = 2 and c1 = 4, an entry
            // in column 3 lands in column 1.
            to->col_idx[count] = u - c0;
            out[count++] = in[k];
        }
    }
    to->row_ptr[m] = count;
    to->nnz = count;
    shrink_record(to, A->precision, count);
    return new_crs_matrix(A->precision, A->format_id, m, c1 - c0 + 1, to);
}

// Grows values and col_idx of a record under construction to capacity.
bool grow(crs_record *record, int precision, int64_t capacity)
{
    const int64_t per_entry = velm_element_size(precision) + (int64_t)sizeof(int32_t);
    if (!velm_memory_admit(capacity * per_entry, "selected entries")) return false;
    void *values = realloc(record->values, (size_t)capacity * (size_t)velm_element_size(precision));
    if (!values) return false;
    // Stored before the second realloc is tried: the old block may be gone by now, and if the
    // columns cannot grow the caller still releases a record with valid pointers.
    record->values = values;
    void *columns = realloc(record->col_idx, (size_t)capacity * sizeof(int32_t));
    if (!columns) return false;
    record->col_idx = static_cast<int32_t *>(columns);
    return true;
}

// For each selected row and each position t in C, the whole source row is scanned for C[t]. Result
// rows therefore come out ordered by t even when C is unsorted or repeats a column, and duplicate
// source entries are all carried over.
template <class T>
velm_object *general_selection(const velm_object *A, const int32_t *R, int32_t m, const int32_t *C,
                               int32_t n)
{
    const crs_record *from = record_of(A);
    crs_record *to = velm_crs_allocate(A->precision, m, from->nnz);
    if (!to) return nullptr;
    // Repeated indices can make the result larger than the source, so room grows in steps of the
    // source's entry count. With 3 source entries, the fourth match raises the capacity from 3 to
    // 6.
    const int64_t step = from->nnz > 0 ? from->nnz : 1;
    int64_t capacity = step;
    int64_t count = 0;
    for (int32_t s = 0; s < m; ++s) {
        to->row_ptr[s] = (int32_t)count;
        const int32_t r = R[s];
        for (int32_t t = 0; t < n; ++t)
            for (int32_t k = from->row_ptr[r]; k < from->row_ptr[r + 1]; ++k) {
                if (from->col_idx[k] != C[t]) continue;
                if (count == capacity) {
                    capacity += step;
                    // Keeping capacity within int32_t also keeps count there, which makes the
                    // narrowing casts into row_ptr and nnz exact.
                    if (capacity > INT32_MAX || !grow(to, A->precision, capacity)) {
                        release_record(to);
                        return nullptr;
                    }
                }
                // The new column is the position in C, not the source column: with C = {5, 2}, an
                // entry from column 5 is stored in column 0.
                to->col_idx[count] = t;
                // The target pointer is fetched anew for each entry because grow may have moved
                // the array.
                values_of<T>(to)[count++] = values_of<T>(from)[k];
            }
    }
    to->row_ptr[m] = (int32_t)count;
    to->nnz = (int32_t)count;
    shrink_record(to, A->precision, to->nnz);
    return new_crs_matrix(A->precision, A->format_id, m, n, to);
}

template <class T> velm_object *subscript(velm_object *A, clist **lists)
{
    const int32_t m = clist_length(lists[0]), n = clist_length(lists[1]);
    int32_t r0, r1, c0, c1;
    if ((m != 1 && n != 1) && clist_range(lists[0], &r0, &r1) && clist_range(lists[1], &c0, &c1)) {
        if (r0 < 0 || c0 < 0 || (m > 0 && r1 >= rows_of(A)) || (n > 0 && c1 >= cols_of(A)))
            return nullptr;
        // The ends are recomputed from the lengths, so an empty list turns into an end one below
        // its start and yields a block without rows or columns.
        return block_copy<T>(A, r0, r0 + m - 1, c0, c0 + n - 1);
    }
    positions R(clist_expand(lists[0])), C(clist_expand(lists[1]));
    if (!R || !C || !within(R.get(), m, rows_of(A)) || !within(C.get(), n, cols_of(A)))
        return nullptr;
    if (m == 1 && n == 1) {
        const T value = first_match<T>(record_of(A), R.get()[0], C.get()[0]);
        return new_scalar(A->precision, &value);
    }
    if (m == 1 || n == 1) return select_vector<T>(A, R.get(), m, C.get(), n);
    return general_selection<T>(A, R.get(), m, C.get(), n);
}

} // namespace

velm_object *proc_subscript(velm_object *object, clist **lists)
{
    velm_object *result = velm_elements::with_element_type(
        object->precision, static_cast<velm_object *>(nullptr),
        [&](auto tag) { return subscript<typename decltype(tag)::type>(object, lists); });
    // A null result for a known precision is an ordinary failure and is passed on; only a
    // precision without an element size reaches the trap.
    if (!result && velm_element_size(object->precision) == 0) trap(unit, __LINE__);
    return result;
}

} // namespace rowsparse
