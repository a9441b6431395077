// The module "bandstore": the "VELM:Band" format's record operations (create,
// free, duplicate, widen the precision, convert to dense and compressed-row,
// print), its operation table and the module's start-up.
#include <cstdlib>
#include <cstring>

#include "bandstore_crs.h"
#include "bandstore_internal.h"
#include "bandstore_transfer.h"
#include "velm/crs_record.h"
#include "velm/element_print.h"
#include "velm_elements/precision_widening.h"

extern "C" {
// Carries a band matrix through its life behind a table of operations, each working on the record
// hung at u.matrix.storage. New and duplicate allocate a record, and attach it only once it is
// complete. Widening swaps the values array inside an existing record. The two conversions first
// have the destination's own format build its record, then copy only the slots that lie inside the
// band. Start-up registers the table, notes the id, and then registers the operators and
// functions.
VELM_EXPORT int32_t velm_band_format_id = -1;
}

namespace bandstore {

namespace {

using velm::print_element_at;
using velm::print_indent;
using velm_elements::with_element_type;

// The destination format's new operation run on destination, with the
// messages of a missing or failing one.
bool make_destination(velm_object *destination)
{
    // The destination's format_id must be set before this runs, since it selects the operation
    // table. An id without a table fails with no message. On success the destination owns a record
    // that the conversions can cast and fill.
    const format_proc_table *table = velm_find_format_proc_table(destination->format_id);
    if (!table) return false;
    if (!table->proc_new) {
        velm::print_raw("bandstore: proc_new() not found");
        return false;
    }
    if (table->proc_new(destination) < 0) {
        velm::print_raw("bandstore: proc_new() failed");
        return false;
    }
    return true;
}

// A new matrix gets bandwidths 0 and 0, so the layout has one slot per column, the main diagonal:
// 4 columns give 4 zeroed elements. An unknown precision yields a record without values, hence the
// test before memset.
int proc_new(velm_object *object)
{
    band_storage *record = velm_band_allocate(object->precision, 0, 0, cols_of(object));
    if (!record) return -1;
    if (record->values)
        memset(record->values, 0, (size_t)cols_of(object) * velm_element_size(object->precision));
    object->u.matrix.storage = record;
    return 0;
}

// The object keeps its old storage pointer afterwards, so the record must not be reached through
// it again. An object without a record gives -1.
int proc_free(velm_object *object)
{
    band_storage *record = record_of(object);
    if (!record) return -1;
    release_record(record);
    return 0;
}

// Only the storage pointer of destination is set here. With copy 0 the duplicate has the same
// bandwidths, but its elements are left uninitialised.
int proc_dup(velm_object *source, velm_object *destination, int copy)
{
    const band_storage *from = record_of(source);
    band_storage *to = velm_band_allocate(source->precision, from->kl, from->ku, cols_of(source));
    if (!to) return -1;
    if (copy && to->values)
        memcpy(to->values, from->values,
               (size_t)element_count(source) * velm_element_size(source->precision));
    destination->u.matrix.storage = to;
    return 0;
}

// Every slot, padding included, goes to the new precision. A pair that is
// no widening fails: the server would otherwise relabel unconverted values.
int proc_pconv(velm_object *object, int precision)
{
    if (object->precision == precision) return 0;
    if (!velm_elements::is_widening(object->precision, precision)) {
        trap(format_unit, __LINE__);
        return -1;
    }
    band_storage *record = record_of(object);
    const int64_t count = element_count(object);
    // The old array is freed only after the widened one is filled, so a failed allocation leaves
    // the matrix as it was. Both arrays exist for a moment, and memory must suffice for the two.
    void *converted = velm_malloc(count * velm_element_size(precision), "band matrix");
    if (!converted) return -1;
    velm_elements::widen_elements(object->precision, precision, record->values, converted, count);
    free(record->values);
    record->values = converted;
    return 0;
}

// Dense elements are stored by column at i + rows * j. Only band positions are written, so the
// rest keep what the destination's new operation put there.
int proc_to_dense(velm_object *source, velm_object *destination)
{
    printf("bandstore: proc_to_dense(0x%lx, 0x%lx)\n", address(source), address(destination));
    if (!make_destination(destination)) return -1;
    const band_storage *band = record_of(source);
    void *dense = static_cast<dense_storage *>(destination->u.matrix.storage)->values;
    const int64_t rows = rows_of(source);
    const bool known = with_element_type(source->precision, false, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T *in = static_cast<const T *>(band->values);
        T *out = static_cast<T *>(dense);
        for (int64_t j = 0; j < cols_of(source); ++j) {
            // With kl = 1, ku = 0 and 4 rows, column 1 gives rows 1 to 2, while column 3 is cut at
            // the last row and gives 3 to 3.
            const span s = band_rows_of_column(j, rows, band);
            for (int64_t i = s.first; i <= s.last; ++i)
                out[i + rows * j] = in[band_offset(i, j, band)];
        }
        return true;
    });
    if (!known) trap(format_unit, __LINE__);
    return 0;
}

int proc_to_crs(velm_object *source, velm_object *destination)
{
    printf("bandstore: proc_to_crs(0x%lx, 0x%lx)\n", address(source), address(destination));
    if (!make_destination(destination)) return -1;
    // An unknown precision still returns 0, after the trap line, and leaves the destination as its
    // new operation made it.
    if (velm_element_size(source->precision) == 0) {
        trap(format_unit, __LINE__);
        return 0;
    }
    crs_record *record = static_cast<crs_record *>(destination->u.matrix.storage);
    const int32_t nnz = count_stored(source);
    // The arrays must be sized for the counted entries before fill_crs writes into them.
    if (!make_room(record, source->precision, nnz)) return -1;
    fill_crs(source, record);
    return 0;
}

// Elements come out row by row although they are stored by column. With kl = ku = 1 and 3 columns,
// row 2 covers columns 1 and 2, and element (2, 1) is read at 1 * 3 + 1 + 2 - 1 = 5.
int proc_pprint(FILE *stream, velm_object *object, int indent)
{
    const band_storage *band = record_of(object);
    const int64_t rows = rows_reaching_band(rows_of(object), cols_of(object), band);
    for (int64_t i = 0; i < rows; ++i) {
        const span s = band_columns_of_row(i, cols_of(object), band);
        for (int64_t j = s.first; j <= s.last; ++j) {
            print_indent(stream, indent);
            if (!print_element_at(stream, 'v', object->precision, band->values,
                                  band_offset(i, j, band), i, j))
                trap(format_unit, __LINE__);
        }
    }
    return 0;
}

} // namespace

} // namespace bandstore

// The entries are matched by position, so their order must follow format_proc_table; the two nulls
// hold the places of operations this format does not supply.
extern "C" VELM_EXPORT const format_proc_table velm_band_proc_table = {
    bandstore::proc_new,
    bandstore::proc_recv,
    bandstore::proc_send,
    bandstore::proc_free,
    bandstore::proc_dup,
    bandstore::proc_pconv,
    bandstore::proc_to_dense,
    bandstore::proc_to_crs,
    nullptr,
    nullptr,
    bandstore::proc_pprint,
};

extern "C" VELM_EXPORT int init_bandstore_op(const char *name);

extern "C" VELM_EXPORT int init_bandstore(void)
{
    // Registered again when its directory is listed twice: the id kept is
    // the first registration's, the one the server's searches find.
    velm_register_format(VELM_BAND_FORMAT_NAME, &velm_band_proc_table);
    velm_band_format_id = velm_find_format_id(VELM_BAND_FORMAT_NAME);
    return init_bandstore_op("bandstore");
}
