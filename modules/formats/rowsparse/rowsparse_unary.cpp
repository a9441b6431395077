// The unary operators on compressed-row matrices: negation and conjugation
// in place, transposition (a counting sort by column) into a new matrix.
#include <vector>

#include "rowsparse_op.h"

using namespace rowsparse;

namespace {

// Negation and conjugation run an element function over the stored values and leave the structure
// untouched, while both transposes share one counting sort that builds a new record. The entry
// points pick the element type from the matrix's precision at run time and then call the matching
// template. In-place operators change argv[0] itself; the transposes set argv[1], and only on
// success.
template <class T, class F> void map_values(velm_object *matrix, F &&f)
{
    crs_record *record = record_of(matrix);
    T *values = values_of<T>(record);
    for (int32_t k = 0; k < record->nnz; ++k) values[k] = f(values[k]);
}

// The array next has two uses: first it counts the entries of each column, then it holds the
// position where that column's next entry goes.
template <class T> velm_object *transposed(const velm_object *A, bool conjugate)
{
    const crs_record *from = record_of(A);
    const int32_t rows = rows_of(A), cols = cols_of(A);
    crs_record *to = velm_crs_allocate(A->precision, cols, from->nnz);
    if (!to) return nullptr;
    if (!velm_memory_admit((int64_t)cols * (int64_t)sizeof(int32_t), "column counts")) {
        release_record(to);
        return nullptr;
    }
    std::vector<int32_t> next(cols, 0);
    for (int32_t k = 0; k < from->nnz; ++k) ++next[from->col_idx[k]];
    to->row_ptr[0] = 0;
    // Turns counts into start positions. Counts 2,0,1 give row pointers 0,2,2,3 and leave next at
    // 0,2,2.
    for (int32_t c = 0; c < cols; ++c) {
        const int32_t count = next[c];
        next[c] = to->row_ptr[c];
        to->row_ptr[c + 1] = to->row_ptr[c] + count;
    }
    const T *in = values_of<T>(from);
    T *out = values_of<T>(to);
    // Source rows are visited in ascending order, so each row of the result gets its column
    // indices in ascending order, whatever the order within the source rows.
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t k = from->row_ptr[i]; k < from->row_ptr[i + 1]; ++k) {
            const int32_t p = next[from->col_idx[k]]++;
            out[p] = conjugate ? conjugated(in[k]) : in[k];
            to->col_idx[p] = i;
        }
    return new_crs_matrix(A->precision, A->format_id, cols, rows, to);
}

int transpose_into(module_arg *argv, bool conjugate)
{
    const velm_object *A = argv[0].object;
    velm_object *T =
        for_precision(A->precision, __LINE__, static_cast<velm_object *>(nullptr), [&](auto tag) {
            return transposed<typename decltype(tag)::type>(A, conjugate);
        });
    if (!T) return -1;
    argv[1].object = T;
    return 0;
}

} // namespace

extern "C" VELM_EXPORT int velm_crs_negate(int, module_arg *argv)
{
    velm_object *A = argv[0].object;
    printf("velm_crs_negate(0x%lx)\n", address(A));
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        map_values<T>(A, [](T v) { return negated(v); });
        return 0;
    });
    return 0;
}

extern "C" VELM_EXPORT int velm_crs_complex_conjugate(int, module_arg *argv)
{
    velm_object *A = argv[0].object;
    printf("velm_crs_complex_conjugate(0x%lx)\n", address(A));
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // For real types nothing is instantiated or changed, and the call still succeeds.
        if constexpr (is_complex_v<T>) map_values<T>(A, [](T v) { return conjugated(v); });
        return 0;
    });
    return 0;
}

extern "C" VELM_EXPORT int velm_crs_transpose(int, module_arg *argv)
{
    printf("velm_crs_transpose(0x%lx)\n", address(argv[0].object));
    // The vector in transposed can throw, so the work runs inside guarded, with -1 as the failure
    // value.
    return guarded("velm_crs_transpose", -1, [&] { return transpose_into(argv, false); });
}

extern "C" VELM_EXPORT int velm_crs_conjugate_transpose(int, module_arg *argv)
{
    printf("velm_crs_conjugate_transpose(0x%lx)\n", address(argv[0].object));
    return guarded("velm_crs_conjugate_transpose", -1, [&] { return transpose_into(argv, true); });
}
