// The format's life-cycle operations: create, free, duplicate, widen the
// precision, convert to dense and print; and the operation table.
#include <cinttypes>
#include <complex>
#include <cstdlib>
#include <cstring>

#include "rowsparse_format.h"
#include "velm/element_print.h"
#include "velm_elements/precision_widening.h"

namespace rowsparse {

namespace {

// Carries a compressed-row matrix through its life: an object gets an empty record, which can then
// be copied, widened, expanded to dense, printed and released. The operations reach the record
// through the object's storage pointer and share one layout, in which row i owns the entries from
// row_ptr[i] up to row_ptr[i + 1]. They are called through the table at the end, and conversion to
// dense in turn calls the destination format's own table.
constexpr const char *unit = "rowsparse_format";

using velm_elements::is_widening;
using velm_elements::widen_elements;
using velm_elements::with_element_type;

} // namespace

int proc_new(velm_object *object)
{
    crs_record *record = velm_crs_allocate(object->precision, rows_of(object), 0);
    if (!record) return -1;
    // With no entries, all rows + 1 pointers must be 0 so that each row reads as the empty range 0
    // to 0.
    memset(record->row_ptr, 0, ((size_t)rows_of(object) + 1) * sizeof(int32_t));
    object->u.matrix.storage = record;
    return 0;
}

int proc_free(velm_object *object)
{
    crs_record *record = record_of(object);
    if (!record) return -1;
    release_record(record);
    return 0;
}

int proc_dup(velm_object *source, velm_object *destination, int copy)
{
    const crs_record *from = record_of(source);
    crs_record *to = velm_crs_allocate(source->precision, rows_of(source), from->nnz);
    if (!to) return -1;
    // Without copy the new record has only the room for the source's entry count; its arrays are
    // not filled here.
    if (copy) {
        const size_t rows = (size_t)rows_of(source);
        memcpy(to->row_ptr, from->row_ptr, (rows + 1) * sizeof(int32_t));
        const size_t count = (size_t)from->nnz;
        memcpy(to->col_idx, from->col_idx, count * sizeof(int32_t));
        if (to->values)
            memcpy(to->values, from->values, count * (size_t)velm_element_size(source->precision));
    }
    destination->u.matrix.storage = to;
    return 0;
}

// Leaving the values in the old precision while the server relabels the
// object would corrupt it, so a pair that is no widening fails.
int proc_pconv(velm_object *object, int precision)
{
    if (object->precision == precision) return 0;
    if (!is_widening(object->precision, precision)) {
        trap(unit, __LINE__);
        return -1;
    }
    crs_record *record = record_of(object);
    void *converted = velm_malloc((int64_t)record->nnz * velm_element_size(precision), "values");
    // The old values are freed only after the widened array is complete, so a refused allocation
    // leaves the object as it was. Row pointers and columns do not depend on the precision and
    // stay.
    if (!converted) return -1;
    widen_elements(object->precision, precision, record->values, converted, record->nnz);
    free(record->values);
    record->values = converted;
    return 0;
}

int proc_to_dense(velm_object *source, velm_object *destination)
{
    printf("rowsparse: velm_crs_to_dense(0x%lx, 0x%lx)\n", address(source), address(destination));
    const format_proc_table *table = velm_find_format_proc_table(destination->format_id);
    if (!table) return -1;
    if (!table->proc_new) {
        velm::print_raw("rowsparse: proc_new() not found");
        return -1;
    }
    // The destination's own format creates its storage, so this must succeed before the values
    // pointer below is read.
    if (table->proc_new(destination) < 0) {
        velm::print_raw("rowsparse: proc_new() failed");
        return -1;
    }
    const crs_record *record = record_of(source);
    void *dense = static_cast<dense_storage *>(destination->u.matrix.storage)->values;
    const int64_t rows = rows_of(source);
    const bool known = with_element_type(destination->precision, false, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T *values = values_of<T>(record);
        T *out = static_cast<T *>(dense);
        for (int32_t i = 0; i < rows_of(source); ++i)
            for (int32_t k = record->row_ptr[i]; k < record->row_ptr[i + 1]; ++k)
                out[i + rows * record->col_idx[k]] = values[k];
        return true;
    });
    if (!known) trap(unit, __LINE__);
    return 0;
}

int proc_pprint(FILE *stream, velm_object *object, int indent)
{
    const crs_record *record = record_of(object);
    for (int32_t i = 0; i < rows_of(object); ++i)
        for (int32_t k = record->row_ptr[i]; k < record->row_ptr[i + 1]; ++k) {
            velm::print_indent(stream, indent);
            if (!velm::print_element_at(stream, 'v', object->precision, record->values, k, i,
                                        record->col_idx[k]))
                trap(unit, __LINE__);
        }
    return 0;
}

} // namespace rowsparse

// Filled by position, so the order must follow the members of format_proc_table; the null entries
// hold the places of operations this format does not supply.
extern "C" VELM_EXPORT const format_proc_table velm_crs_proc_table = {
    rowsparse::proc_new,
    rowsparse::proc_recv,
    rowsparse::proc_send,
    rowsparse::proc_free,
    rowsparse::proc_dup,
    rowsparse::proc_pconv,
    rowsparse::proc_to_dense,
    nullptr,
    nullptr,
    rowsparse::proc_subscript,
    rowsparse::proc_pprint,
};
