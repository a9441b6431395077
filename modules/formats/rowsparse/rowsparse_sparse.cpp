// The function sparse(i, j, v, m, n): a compressed-row matrix from 1-based
// triplets, built by a counting sort on the row and then sorted per row.
// Triplets whose value is zero are not stored; repeated positions are kept.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "rowsparse_functions.h"
#include "rowsparse_op.h"

using namespace rowsparse;

namespace {

bool is_vector(const velm_object *o)
{
    return o->kind == VELM_KIND_COLUMN_VECTOR || o->kind == VELM_KIND_ROW_VECTOR;
}
bool is_complex_precision(int p)
{
    return p == VELM_PREC_COMPLEX || p == VELM_PREC_DOUBLE_COMPLEX;
}

// A float or double truncated toward zero; false when it is not finite or
// does not fit a 32-bit int.
bool truncated(double value, int32_t *out)
{
    // The bounds are exclusive because they apply before truncation: -2147483648.5 passes and
    // becomes -2147483648, and 2147483647.9 becomes 2147483647. Converting a value outside them,
    // or a NaN, would be undefined.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0) return false;
    *out = (int32_t)value;
    return true;
}

// Element k of an index vector (or a scalar's value) as an int; false when
// it has no such value.
bool index_value(int precision, const void *data, int32_t k, int32_t *out)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return truncated(static_cast<const float *>(data)[k], out);
    case VELM_PREC_DOUBLE: return truncated(static_cast<const double *>(data)[k], out);
    case VELM_PREC_INT: *out = static_cast<const int32_t *>(data)[k]; return true;
    case VELM_PREC_LONG:
        *out = (int32_t)(uint32_t)(uint64_t) static_cast<const int64_t *>(data)[k];
        return true;
    // Complex precisions end here, having no order or integer value.
    default: return false;
    }
}

// A complex value is zero only when both parts are. Negative zero compares equal to zero and so is
// not stored, while a NaN is.
template <class T> bool is_zero_value(T v)
{
    if constexpr (is_complex_v<T>)
        return v.real() == 0 && v.imag() == 0;
    else
        return v == 0;
}

// The size argument in slot position (4th or 5th); 0 after a message.
int32_t size_argument(const velm_object *s, const char *ordinal)
{
    if (is_complex_precision(s->precision)) {
        velm::report_from("sparse", "%s argument must be integer or real", ordinal);
        return 0;
    }
    // Stays 0 when the conversion fails, so a NaN or a value like -3e9 falls through to the "must
    // be positive" message. So does 0.5, which truncates to 0.
    int32_t value = 0;
    if (!index_value(s->precision, &s->u.scalar, 0, &value)) {
        // Only a failed conversion of a positive value, infinity included, is reported as too
        // large.
        const bool huge = (s->precision == VELM_PREC_DOUBLE && s->u.scalar.d > 0) ||
                          (s->precision == VELM_PREC_FLOAT && s->u.scalar.s > 0);
        if (huge) {
            velm::report_from("sparse", "%s argument is too large", ordinal);
            return 0;
        }
    }
    if (value <= 0) {
        velm::report_from("sparse", "%s argument must be positive", ordinal);
        return 0;
    }
    return value;
}

// The checked arguments of one call. With scalar_value set, v is a scalar that supplies the value
// of every triplet; otherwise it is a vector as long as i and j.
struct triplets {
    const velm_object *i, *j, *v;
    int32_t length;
    bool scalar_value;
};

// Row and column (0-based) of triplet k; false when outside m x n.
bool position(const triplets &t, int32_t k, int32_t m, int32_t n, int32_t *r, int32_t *c)
{
    int32_t ri, ci;
    if (!index_value(t.i->precision, t.i->u.vector.data, k, &ri) ||
        !index_value(t.j->precision, t.j->u.vector.data, k, &ci))
        return false;
    // Tested while still 1-based: with m = 3, row 3 becomes 2 and row 0 is refused. Fractions were
    // truncated before, so 2.9 names row 2.
    if (ri < 1 || ri > m || ci < 1 || ci > n) return false;
    *r = ri - 1;
    *c = ci - 1;
    return true;
}

// Checks all positions, counts the stored triplets per row, turns the counts into row pointers and
// then places the entries. With m = 3, rows 3, 1, 3 and values 5, 0, 7, the counts are 0, 0, 2 and
// the row pointers 0, 0, 0, 2; 5 and 7 take places 0 and 1, and the zero is dropped.
template <class T> velm_object *build(const triplets &t, int32_t m, int32_t n)
{
    const T *values = t.scalar_value ? nullptr : static_cast<const T *>(t.v->u.vector.data);
    const T scalar = t.scalar_value ? scalar_value<T>(t.v) : T{};
    auto value_of = [&](int32_t k) { return values ? values[k] : scalar; };
    // A zero scalar gives a matrix without entries, but its positions are still checked.
    const bool nothing = t.scalar_value && is_zero_value(scalar);

    // Runs before anything is allocated, so the error return has nothing to free. A triplet with
    // value zero must be in range too.
    for (int32_t k = 0; k < t.length; ++k) {
        int32_t r, c;
        if (!position(t, k, m, n, &r, &c)) {
            // The teens are tested first: 11 and 112 take "th", while 21 takes "st".
            velm::report_from("sparse", "index out of range (%d%s triplet)", k + 1,
                              (k + 1) % 100 >= 11 && (k + 1) % 100 <= 13 ? "th"
                              : (k + 1) % 10 == 1                        ? "st"
                              : (k + 1) % 10 == 2                        ? "nd"
                              : (k + 1) % 10 == 3                        ? "rd"
                                                                         : "th");
            return nullptr;
        }
    }
    // Sized for the case that every triplet is stored; the excess is given back by shrink_record
    // below.
    crs_record *record = velm_crs_allocate(t.v->precision, m, t.length);
    int32_t *count =
        record ? static_cast<int32_t *>(velm_calloc(m, sizeof(int32_t), "row counts")) : nullptr;
    if (!record || !count) {
        velm::report_from("rowsparse_op", "_sparse: out of memory");
        // Either allocation may be the one that failed; both release calls accept null.
        release_record(record);
        free(count);
        return nullptr;
    }
    // Both passes use this same test; if they differed, entries would spill into the neighbouring
    // row.
    auto stored = [&](int32_t k) { return !nothing && !is_zero_value(value_of(k)); };
    int32_t r, c;
    for (int32_t k = 0; k < t.length; ++k)
        if (stored(k) && position(t, k, m, n, &r, &c)) ++count[r];
    record->row_ptr[0] = 0;
    for (int32_t row = 0; row < m; ++row) {
        record->row_ptr[row + 1] = record->row_ptr[row] + count[row];
        // Cleared for reuse as the number of entries already placed in the row.
        count[row] = 0;
    }
    // The record was allocated for t.length entries, so nnz must be corrected before it is used
    // below.
    record->nnz = record->row_ptr[m];
    T *out = values_of<T>(record);
    for (int32_t k = 0; k < t.length && record->nnz > 0; ++k) {
        if (!stored(k) || !position(t, k, m, n, &r, &c)) continue;
        // Triplets of one row are placed in arrival order, and the stable sort keeps repeated
        // positions in that order.
        const int32_t p = record->row_ptr[r] + count[r]++;
        record->col_idx[p] = c;
        out[p] = value_of(k);
    }
    free(count);
    if (!shrink_record(record, t.v->precision, record->nnz)) {
        release_record(record);
        return nullptr;
    }
    velm_object *A = new_crs_matrix(t.v->precision, crs_format_id(), m, n, record);
    if (A) velm_crs_sort(A);
    return A;
}

} // namespace

// Checks kinds, precisions, lengths and sizes before building, because build and position read the
// payloads unchecked. Operands of the wrong kind give -1 without a message; the other refusals
// report one.
extern "C" VELM_EXPORT int velm_crs_func_sparse(int, module_arg *argv)
{
    const velm_object *i = argv[0].object, *j = argv[1].object, *v = argv[2].object;
    const velm_object *m = argv[3].object, *n = argv[4].object;
    printf("velm_crs_func_sparse(0x%lx, 0x%lx, 0x%lx, 0x%lx, 0x%lx)\n", address(i), address(j),
           address(v), address(m), address(n));
    if (!is_vector(i) || !is_vector(j) || (!is_vector(v) && v->kind != VELM_KIND_SCALAR)) return -1;
    if (is_complex_precision(i->precision)) {
        velm::report_from("sparse", "1st argument cannot be complex vector");
        return -1;
    }
    if (is_complex_precision(j->precision)) {
        velm::report_from("sparse", "2nd argument cannot be complex vector");
        return -1;
    }
    if (i->u.vector.length != j->u.vector.length) {
        velm::report_from("sparse", "vector size mismatch (1st and 2nd arguments)");
        return -1;
    }
    // A scalar v fits index vectors of any length.
    if (is_vector(v) && v->u.vector.length != i->u.vector.length) {
        velm::report_from("sparse", "vector size mismatch (3rd argument)");
        return -1;
    }
    if (m->kind != VELM_KIND_SCALAR || n->kind != VELM_KIND_SCALAR) return -1;
    const int32_t rows = size_argument(m, "4th");
    // size_argument has already reported the reason.
    if (rows <= 0) return -1;
    const int32_t cols = size_argument(n, "5th");
    if (cols <= 0) return -1;
    const triplets t{i, j, v, i->u.vector.length, !is_vector(v)};
    // The element type, and so the precision of the result, comes from v; i and j may have other
    // precisions.
    velm_object *A =
        for_precision(v->precision, __LINE__, static_cast<velm_object *>(nullptr),
                      [&](auto tag) { return build<typename decltype(tag)::type>(t, rows, cols); });
    if (!A) return -1;
    argv[5].object = A;
    return 0;
}
