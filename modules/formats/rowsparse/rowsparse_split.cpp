// The procedure split(A, L, D, U): the strictly lower, diagonal and strictly
// upper parts of a square compressed-row matrix, each entry in stored order.
#include <cstring>

#include "rowsparse_functions.h"
#include "rowsparse_op.h"

using namespace rowsparse;

namespace {

// Splitting takes two passes over the entries: the first counts how many fall in each part, so
// that three records can be allocated at their exact size, and the second copies them. The
// enumerators index the records, totals and write cursors and, shifted by one, the output
// arguments, so their values must stay 0, 1, 2 in the order L, D, U. A is only read.
enum part { lower = 0, diagonal = 1, upper = 2 };

part part_of(int32_t row, int32_t column)
{
    return column < row ? lower : column == row ? diagonal : upper;
}

bool split_matrix(const velm_object *A, velm_object *parts[3])
{
    const crs_record *from = record_of(A);
    const int32_t n = rows_of(A);
    const size_t size = (size_t)velm_element_size(A->precision);
    crs_record *to[3] = {};
    int32_t totals[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i)
        for (int32_t k = from->row_ptr[i]; k < from->row_ptr[i + 1]; ++k)
            ++totals[part_of(i, from->col_idx[k])];
    bool ok = true;
    for (int p = 0; p < 3; ++p) {
        to[p] = velm_crs_allocate(A->precision, n, totals[p]);
        ok = ok && to[p];
        // The copy loop fills row_ptr from index 1 on, so the leading zero is set here; for n = 0
        // it is the only row pointer.
        if (to[p]) to[p]->row_ptr[0] = 0;
    }
    if (!ok) {
        for (crs_record *r : to) release_record(r);
        return false;
    }
    int32_t next[3] = {0, 0, 0};
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t k = from->row_ptr[i]; k < from->row_ptr[i + 1]; ++k) {
            const part p = part_of(i, from->col_idx[k]);
            to[p]->col_idx[next[p]] = from->col_idx[k];
            memcpy(static_cast<char *>(to[p]->values) + (size_t)next[p] * size,
                   static_cast<const char *>(from->values) + (size_t)k * size, size);
            ++next[p];
        }
        // Closes row i in all three parts, including those that got nothing from it. A full 2 x 2
        // matrix gives row pointers 0,0,1 for lower, 0,1,2 for diagonal and 0,1,1 for upper.
        for (int p = 0; p < 3; ++p) to[p]->row_ptr[i + 1] = next[p];
    }
    for (int p = 0; p < 3; ++p) {
        parts[p] = new_crs_matrix(A->precision, A->format_id, n, n, to[p]);
        // The record is given up to new_crs_matrix whatever the outcome, so the failure path frees
        // finished matrices before p and raw records after p, but not record p itself.
        to[p] = nullptr;
        if (!parts[p]) {
            for (int q = 0; q < p; ++q) velm_object_free(parts[q]);
            for (int q = p + 1; q < 3; ++q) release_record(to[q]);
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" VELM_EXPORT int velm_crs_proc_split(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_crs_proc_split(0x%lx, L, D, U)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    if (!is_crs_matrix(A)) {
        velm::report_from("rowsparse_op", "split: not in the CRS format");
        return -1;
    }
    if (rows_of(A) != cols_of(A)) {
        velm::report_from("rowsparse_op", "split: not a square matrix");
        return -1;
    }
    velm_object *parts[3] = {};
    if (!split_matrix(A, parts)) return -1;
    // The output slots are written only once all three parts exist, so a failed call leaves them
    // untouched.
    for (int p = 0; p < 3; ++p) argv[1 + p].object = parts[p];
    return 0;
}
