// Row sort: orders the entries of every row by column. A stable merge sort
// per row (through a reused scratch buffer; insertion for short rows) keeps
// the cost O(len log len) with bounded stack depth for any input order, and
// leaves entries with equal columns in the order in which they arrived.
#include <algorithm>
#include <utility>
#include <vector>

#include "rowsparse_internal.h"

namespace rowsparse {

namespace {

constexpr const char *unit = "rowsparse_sort";

bool row_is_sorted(const int32_t *columns, int32_t lo, int32_t hi)
{
    for (int32_t k = lo + 1; k < hi; ++k)
        if (columns[k] < columns[k - 1]) return false;
    return true;
}

// Short rows (the common case) by insertion, in place: stable, and without
// the merge sort's buffer.
constexpr int32_t short_row = 32;

template <class T> void insertion_sort(int32_t *columns, T *values, int32_t lo, int32_t hi)
{
    for (int32_t k = lo + 1; k < hi; ++k) {
        const int32_t column = columns[k];
        const T value = values[k];
        int32_t p = k;
        for (; p > lo && columns[p - 1] > column; --p) {
            columns[p] = columns[p - 1];
            values[p] = values[p - 1];
        }
        columns[p] = column;
        values[p] = value;
    }
}

template <class T> void sort_rows(crs_record *record, int32_t rows)
{
    int32_t *columns = record->col_idx;
    T *values = values_of<T>(record);
    std::vector<std::pair<int32_t, T>> scratch;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t lo = record->row_ptr[i], hi = record->row_ptr[i + 1];
        if (hi - lo < 2 || row_is_sorted(columns, lo, hi)) continue;
        if (hi - lo <= short_row) {
            insertion_sort(columns, values, lo, hi);
            continue;
        }
        scratch.clear();
        for (int32_t k = lo; k < hi; ++k) scratch.emplace_back(columns[k], values[k]);
        std::stable_sort(scratch.begin(), scratch.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        for (int32_t k = lo; k < hi; ++k) {
            columns[k] = scratch[k - lo].first;
            values[k] = scratch[k - lo].second;
        }
    }
}

} // namespace

} // namespace rowsparse

using namespace rowsparse;

extern "C" VELM_EXPORT int velm_crs_sort(velm_object *object)
{
    const double start = velm_wtime();
    crs_record *record = record_of(object);
    const bool known = velm_elements::with_element_type(object->precision, false, [&](auto tag) {
        return guarded("velm_crs_sort", true, [&] {
            sort_rows<typename decltype(tag)::type>(record, rows_of(object));
            return true;
        });
    });
    if (!known) trap(unit, __LINE__);
    printf("velm_crs_sort: %e sec.\n", velm_wtime() - start);
    return 0;
}
