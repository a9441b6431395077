// The module "jagdiag": the "VELM:JDS" format's record operations (create,
// free, duplicate, print), its operation table and the module's start-up.
#include <cstdlib>
#include <cstring>

#include "jagdiag_internal.h"
#include "velm/element_print.h"

namespace jagdiag {

namespace {

// Builds, copies, prints and frees records made of five separate arrays. velm_jds_allocate is the
// one source of records here, and release_record takes them apart again, including half-built
// ones. New and duplicate fill the record before they attach it to the object, so a failure leaves
// the object's storage pointer alone.
constexpr const char *unit = "jagdiag_format";

// The record of a matrix without entries: identity order, one empty block.
void make_empty(jds_storage *record, int32_t rows)
{
    // For 3 rows this gives perm 0, 1, 2 and blocks 0, 3. With ndiag 0 the jd_ptr array has a
    // single item, which must be set because readers take jd_ptr[ndiag] as the end.
    for (int32_t p = 0; p < rows; ++p) record->perm[p] = p;
    record->jd_ptr[0] = 0;
    record->blocks[0] = 0;
    record->blocks[1] = rows;
}

int proc_new(velm_object *object)
{
    jds_storage *record = velm_jds_allocate(object->precision, rows_of(object), 0, 0);
    if (!record) return -1;
    make_empty(record, rows_of(object));
    object->u.matrix.storage = record;
    return 0;
}

int proc_free(velm_object *object)
{
    jds_storage *record = record_of(object);
    if (!record) return -1;
    release_record(record);
    return 0;
}

// With copy 0 the duplicate is an empty matrix with the same number of rows; the entry count and
// diagonals of the source are not kept.
int proc_dup(velm_object *source, velm_object *destination, int copy)
{
    const jds_storage *from = record_of(source);
    const int32_t rows = rows_of(source);
    jds_storage *to =
        velm_jds_allocate(source->precision, rows, copy ? from->nnz : 0, copy ? from->ndiag : 0);
    if (!to) return -1;
    if (copy) {
        memcpy(to->perm, from->perm, (size_t)rows * sizeof(int32_t));
        memcpy(to->blocks, from->blocks, 2 * sizeof(int32_t));
        memcpy(to->jd_ptr, from->jd_ptr, ((size_t)from->ndiag + 1) * sizeof(int32_t));
        // The entries in use run from the first diagonal's start to the last one's end, and they
        // are copied to the same positions so that the copied jd_ptr still fits. Starts 0, 3, 5
        // give first 0 and count 5.
        const int32_t first = from->jd_ptr[0], count = from->jd_ptr[from->ndiag] - first;
        memcpy(to->col_idx + first, from->col_idx + first, (size_t)count * sizeof(int32_t));
        const size_t size = (size_t)velm_element_size(source->precision);
        if (to->values)
            memcpy(static_cast<char *>(to->values) + first * size,
                   static_cast<const char *>(from->values) + first * size, count * size);
    } else {
        make_empty(to, rows);
    }
    destination->u.matrix.storage = to;
    return 0;
}

int proc_pprint(FILE *stream, velm_object *object, int indent)
{
    const jds_storage *record = record_of(object);
    for (int32_t d = 0; d < record->ndiag; ++d) {
        // The sorted position starts over with each diagonal. With perm 2, 0, 1, starts 0, 3, 4
        // and blocks[0] = 0, entry 3 opens diagonal 1 at position 0 and so belongs to row 2.
        int32_t position = record->blocks[0];
        for (int32_t e = record->jd_ptr[d]; e < record->jd_ptr[d + 1]; ++e, ++position) {
            velm::print_indent(stream, indent);
            if (!velm::print_element_at(stream, 'v', object->precision, record->values, e,
                                        record->perm[position], record->col_idx[e]))
                trap(unit, __LINE__);
        }
    }
    return 0;
}

} // namespace

// Null members are fine, as free ignores them; velm_jds_allocate relies on this when it gives up
// midway.
void release_record(jds_storage *record)
{
    if (!record) return;
    free(record->values);
    free(record->jd_ptr);
    free(record->col_idx);
    free(record->perm);
    free(record->blocks);
    free(record);
}

} // namespace jagdiag

using namespace jagdiag;

extern "C" VELM_EXPORT jds_storage *velm_jds_allocate(int precision, int32_t rows, int32_t nnz,
                                                      int32_t ndiag)
{
    if (rows < 0 || nnz < 0 || ndiag < 0) return nullptr;
    const int64_t room = nnz > 0 ? nnz : 1;
    const int size = velm_element_size(precision);
    // The zeroed record keeps pointers not yet allocated null, which release_record needs after a
    // failure.
    jds_storage *record = static_cast<jds_storage *>(calloc(1, sizeof(jds_storage)));
    if (!record) return nullptr;
    record->nnz = nnz;
    record->ndiag = ndiag;
    const char *what = "jagged-diagonal matrix";
    // Each allocation is tried only if the one before succeeded, so a non-null blocks shows that
    // all four index arrays exist.
    record->jd_ptr = static_cast<int32_t *>(velm_malloc(((int64_t)ndiag + 1) * 4, what));
    record->col_idx =
        record->jd_ptr ? static_cast<int32_t *>(velm_malloc(room * 4, what)) : nullptr;
    record->perm =
        record->col_idx ? static_cast<int32_t *>(velm_malloc((int64_t)rows * 4, what)) : nullptr;
    record->blocks = record->perm ? static_cast<int32_t *>(velm_malloc(2 * 4, what)) : nullptr;
    bool ok = record->blocks != nullptr;
    // An unknown precision is no failure: the record is returned with values null, and proc_dup
    // tests for that before copying.
    if (ok && size == 0) {
        trap(unit, __LINE__);
    } else if (ok) {
        record->values = velm_malloc(room * size, what);
        ok = record->values != nullptr;
    }
    if (!ok) {
        release_record(record);
        return nullptr;
    }
    return record;
}

// Filled by position as in format_proc_table; a null marks an operation this format does not
// offer, such as sending or converting.
extern "C" VELM_EXPORT const format_proc_table velm_jds_proc_table = {
    proc_new, nullptr, nullptr, proc_free, proc_dup,    nullptr,
    nullptr,  nullptr, nullptr, nullptr,   proc_pprint,
};

extern "C" VELM_EXPORT int init_jagdiag_op(const char *name);

// The format is registered before the module's operators are set up, and the result of that second
// step is the result of the start-up.
extern "C" VELM_EXPORT int init_jagdiag(void)
{
    velm_register_format(VELM_JDS_FORMAT_NAME, &velm_jds_proc_table);
    return init_jagdiag_op("jagdiag");
}
