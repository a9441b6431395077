// The language functions CRS (band to compressed-row) and band
// (compressed-row to band). The compressed-row format is looked up when a
// function runs: it registers after this module.
#include <cstdlib>
#include <cstring>

#include "bandstore_crs.h"
#include "bandstore_op.h"
#include "velm/crs_record_alloc.h"
#include "velm_elements/element_types.h"

using namespace bandstore;

namespace {

// The record's bandwidths from its stored entries, whatever their values.
void bandwidths_of(const crs_record *record, int32_t rows, int32_t *kl, int32_t *ku)
{
    // Starting from 0 makes a matrix without entries a plain diagonal band. Entries at (2, 0) and
    // (0, 1) give kl = 2 and ku = 1; an entry on the diagonal changes neither.
    int32_t lower = 0, upper = 0;
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t k = record->row_ptr[i]; k < record->row_ptr[i + 1]; ++k) {
            const int32_t j = record->col_idx[k];
            if (j < i)
                lower = std::max(lower, i - j);
            else
                upper = std::max(upper, j - i);
        }
    *kl = lower;
    *ku = upper;
}

} // namespace

// Counts the entries first, asks for the memory, then allocates and fills a record and wraps it in
// a new matrix. argv[1] is set only on success.
extern "C" VELM_EXPORT int velm_band_func_band_to_crs(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_band_func_band_to_crs(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    if (!is_band_matrix(A)) {
        velm::report_from("bandstore", "not in %s format", VELM_BAND_FORMAT_NAME);
        return -1;
    }
    const int crs_id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
    const int size = velm_element_size(A->precision);
    if (crs_id < 0 || size == 0) {
        trap(op_unit, __LINE__);
        return -1;
    }
    const int32_t nnz = count_stored(A);
    // The arrays are sized for at least one entry, so an empty band still asks for a nonzero
    // amount.
    const int64_t room = nnz > 0 ? nnz : 1;
    // The whole need is put to the memory policy at once: row starts, values and column indices.
    // For 3 rows and 7 double entries that is 4 * 4 + 7 * (8 + 4) = 100 bytes.
    if (!velm_memory_admit(((int64_t)rows_of(A) + 1) * 4 + room * (size + 4),
                           "compressed-row matrix"))
        return -1;
    crs_record *record = velm_crs::allocate(A->precision, rows_of(A), nnz).record;
    if (!record) {
        velm::error("out of memory (compressed-row matrix: %d entries)", nnz);
        return -1;
    }
    fill_crs(A, record);
    velm_object *result =
        velm_crs::new_matrix(A->precision, crs_id, rows_of(A), cols_of(A), record);
    if (!result) return -1;
    argv[1].object = result;
    return 0;
}

extern "C" VELM_EXPORT int velm_band_func_crs_to_band(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_band_func_crs_to_band(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    const int crs_id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
    // The negative id is tested as well, so that an unregistered format cannot match an object
    // whose own id is negative.
    if (crs_id < 0 || A->format_id != crs_id) {
        velm::report_from("bandstore", "not in %s format", VELM_CRS_FORMAT_NAME);
        return -1;
    }
    const crs_record *crs = static_cast<const crs_record *>(A->u.matrix.storage);
    int32_t kl = 0, ku = 0;
    bandwidths_of(crs, rows_of(A), &kl, &ku);
    // The band spans the outermost entries, so one far from the diagonal is costly: in a 1000 x
    // 1000 matrix a lone entry at (999, 0) gives kl = 999 and 1,000,000 slots.
    band_storage *band = velm_band_allocate(A->precision, kl, ku, cols_of(A));
    if (!band) return -1;
    const bool known = velm_elements::with_element_type(A->precision, false, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T *out = static_cast<T *>(band->values);
        const T *in = static_cast<const T *>(crs->values);
        // The allocated values are uninitialised, and band positions without a stored entry must
        // read as zero.
        memset(static_cast<void *>(out), 0,
               (size_t)((int64_t)cols_of(A) * leading_dimension(band)) * sizeof(T));
        // Entries are assigned, not summed: if a row lists the same column twice, the later one
        // stays.
        for (int32_t i = 0; i < rows_of(A); ++i)
            for (int32_t k = crs->row_ptr[i]; k < crs->row_ptr[i + 1]; ++k)
                out[band_offset(i, crs->col_idx[k], band)] = in[k];
        return true;
    });
    // Until the record is attached to the result no object owns it, so this exit and the next must
    // release it themselves.
    if (!known) {
        release_record(band);
        return -1;
    }
    velm_object *result = velm_object_new_matrix(
        A->precision, velm_find_format_id(VELM_BAND_FORMAT_NAME), rows_of(A), cols_of(A));
    if (!result) {
        release_record(band);
        return -1;
    }
    result->u.matrix.storage = band;
    argv[1].object = result;
    return 0;
}
