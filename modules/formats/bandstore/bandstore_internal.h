// Helpers shared by the units of the bandstore module.
#pragma once

#include <algorithm>
#include <cstdint>

#include "velm/band_record.h"
#include "velm/diag.h"
#include "velm_elements/element_types.h"

namespace bandstore {

using velm::address;
using velm::trap;

inline constexpr const char *format_unit = "bandstore_format";
inline constexpr const char *op_unit = "bandstore_op";

inline band_storage *record_of(const velm_object *matrix)
{
    return static_cast<band_storage *>(matrix->u.matrix.storage);
}

inline int32_t rows_of(const velm_object *m)
{
    return m->u.matrix.rows;
}
inline int32_t cols_of(const velm_object *m)
{
    return m->u.matrix.cols;
}

// Leading dimension of the band layout.
inline int64_t leading_dimension(const band_storage *b)
{
    return (int64_t)b->kl + b->ku + 1;
}

// Elements of a band matrix's values array, padding included.
inline int64_t element_count(const velm_object *matrix)
{
    return (int64_t)cols_of(matrix) * leading_dimension(record_of(matrix));
}

// Frees a record and its values (null allowed).
void release_record(band_storage *record);

// Element count of cols columns of height slots, or -1 (after a message)
// when either is negative or the count exceeds 2^31 - 1, the most any array
// of the format and of LAPACK's band routines may hold.
int64_t layout_elements(int64_t cols, int64_t height, int32_t kl, int32_t ku);

// The rows of column j inside the band: first .. last (empty when last < first).
struct span {
    int64_t first, last;
};
inline span band_rows_of_column(int64_t j, int64_t rows, const band_storage *b)
{
    return {std::max<int64_t>(0, j - b->ku), std::min<int64_t>(rows - 1, j + b->kl)};
}
// The columns of row i inside the band.
inline span band_columns_of_row(int64_t i, int64_t cols, const band_storage *b)
{
    return {std::max<int64_t>(0, i - b->kl), std::min<int64_t>(cols - 1, i + b->ku)};
}
// Rows from cols + kl on hold no band element: a band far taller than it is
// wide is walked only as far as its last non-empty row.
inline int64_t rows_reaching_band(int64_t rows, int64_t cols, const band_storage *b)
{
    return std::min<int64_t>(rows, cols + b->kl);
}
// Position of element (i, j) in the values array.
inline int64_t band_offset(int64_t i, int64_t j, const band_storage *b)
{
    return j * leading_dimension(b) + b->ku + i - j;
}

// True when the object is a matrix of this format.
bool is_band_matrix(const velm_object *object);

// Runs fn(element_tag<T>) for the precision; an unknown one prints the trap
// line of unit and gives fallback.
template <class R, class F>
R for_precision(int precision, const char *unit, int line, R fallback, F &&fn)
{
    if (velm_element_size(precision) == 0) {
        trap(unit, line);
        return fallback;
    }
    return velm_elements::with_element_type(precision, fallback, fn);
}

} // namespace bandstore
