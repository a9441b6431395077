// Element store into a dense matrix (two index lists) or into a vector (one
// list): the source, a scalar, vector or matrix with its modifier applied, is
// read in column-major order and written to the listed elements in the
// column-major order of the selection. Brace construction uses the vector
// form to store dense matrix items into vector results.
#include <vector>

#include "dense_format.h"
#include "index_positions.h"
#include "velm_elements/element_arith.h"

namespace array {

using namespace velm_elements;

namespace {

// Objects made while preparing the source, released on every path.
struct owned_objects {
    std::vector<velm_object *> objects;
    velm_object *keep(velm_object *object)
    {
        if (object) objects.push_back(object);
        return object;
    }
    ~owned_objects()
    {
        for (velm_object *object : objects) velm_object_free(object);
    }
};

// The source elements as the store reads them.
struct source_view {
    const void *elements = nullptr;
    int precision = 0;
    int64_t rows = 0, cols = 0; // shape before the transpose flag
    bool matrix = false;        // only a matrix's element order changes on transpose
    int64_t count() const { return rows * cols; }
};

velm_object *to_dense_copy(velm_object *matrix)
{
    const format_proc_table *table = velm_find_format_proc_table(matrix->format_id);
    if (!table || !table->proc_to_dense) {
        velm::report_from(module_name,
                          "proc_assign: the source's format cannot be converted to dense");
        return nullptr;
    }
    velm_object *dense =
        new_dense_matrix(matrix->precision, matrix->u.matrix.rows, matrix->u.matrix.cols, false);
    if (!dense) return nullptr;
    release_storage(storage_of(dense));
    dense->u.matrix.storage = nullptr;
    if (table->proc_to_dense(matrix, dense) < 0) {
        velm::report_from(module_name, "proc_assign: proc_to_dense() failed");
        velm_object_free(dense);
        return nullptr;
    }
    return dense;
}

bool prepare_source(velm_object *source, const velm_object *destination, modifier *mod,
                    owned_objects &owned, source_view *view)
{
    velm_object *object = source;
    if (mod && mod->count > 0) {
        object = owned.keep(modifier_apply_subscript(source, mod->count, mod->lists));
        if (!object) return false;
    }
    if (object == destination) object = owned.keep(velm_object_duplicate(object, 1));
    if (!object) return false;

    view->precision = object->precision;
    switch (object->kind) {
    case VELM_KIND_SCALAR: *view = {&object->u.scalar, object->precision, 1, 1, false}; return true;
    case VELM_KIND_RANGE:
        object = owned.keep(velm_object_new_column_vector_from_range(object));
        if (!object) return false;
        [[fallthrough]];
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        *view = {object->u.vector.data, object->precision, object->u.vector.length, 1, false};
        return object->u.vector.length == 0 || object->u.vector.data != nullptr;
    case VELM_KIND_MATRIX:
        if (object->format_id != dense_format_id()) object = owned.keep(to_dense_copy(object));
        if (!object || !storage_of(object)) return false;
        *view = {storage_of(object)->values, object->precision, object->u.matrix.rows,
                 object->u.matrix.cols, true};
        return true;
    default:
        velm::report_from(module_name, "proc_assign: cannot assign a cubic array");
        return false;
    }
}

// The destination's element array and the linear positions of its selection
// in column-major order of the selection: row positions vary fastest.
struct target_view {
    void *elements = nullptr;
    int64_t leading = 0; // rows of a matrix destination, 0 for a vector
    std::vector<int32_t> rows, cols;
    int64_t count() const
    {
        return leading ? (int64_t)rows.size() * (int64_t)cols.size() : (int64_t)rows.size();
    }
};

bool prepare_target(velm_object *destination, clist **lists, int count, target_view *view)
{
    if (!lists) return false;
    if (destination->kind == VELM_KIND_MATRIX && count == 2) {
        if (destination->format_id != dense_format_id() || !storage_of(destination)) return false;
        view->elements = storage_of(destination)->values;
        view->leading = destination->u.matrix.rows;
        return positions_within(lists[0], destination->u.matrix.rows, view->rows) &&
               positions_within(lists[1], destination->u.matrix.cols, view->cols);
    }
    if ((destination->kind == VELM_KIND_COLUMN_VECTOR ||
         destination->kind == VELM_KIND_ROW_VECTOR) &&
        count == 1) {
        view->elements = destination->u.vector.data;
        return positions_within(lists[0], destination->u.vector.length, view->rows);
    }
    return false;
}

template <class T> T transformed(T value, bool conjugate_it, bool negate_it)
{
    if (conjugate_it) value = conjugate(value);
    return negate_it ? negate(value) : value;
}

template <class T>
void store_elements(const target_view &target, const source_view &source, bool transpose,
                    bool conjugate, bool negate)
{
    const T *in = static_cast<const T *>(source.elements);
    T *out = static_cast<T *>(target.elements);
    // With the transpose flag a matrix is read as its transpose: element t of
    // the transposed (cols x rows) matrix is source element (t / cols, t % cols).
    const bool transposed = transpose && source.matrix;
    int64_t t = 0;
    auto next = [&]() {
        int64_t k = transposed ? (t % source.cols) * source.rows + t / source.cols : t;
        ++t;
        return transformed(in[k], conjugate, negate);
    };
    if (!target.leading) {
        for (int32_t p : target.rows) out[p] = next();
        return;
    }
    for (int32_t c : target.cols)
        for (int32_t r : target.rows) out[r + target.leading * c] = next();
}

} // namespace

int proc_assign(velm_object *destination, clist **lists, int count, velm_object *source,
                modifier *mod)
{
    target_view target;
    if (!destination || !source || !prepare_target(destination, lists, count, &target)) {
        velm::report_from(module_name,
                          "proc_assign: invalid destination or subscript out of range");
        return -1;
    }
    owned_objects owned;
    source_view view;
    if (!prepare_source(source, destination, mod, owned, &view)) return -1;
    if (view.precision != destination->precision) {
        velm::report_from(module_name, "proc_assign: precision mismatch");
        return -1;
    }
    if (view.count() != target.count()) {
        velm::report_from(module_name, "proc_assign: size mismatch (%lld elements into %lld)",
                          (long long)view.count(), (long long)target.count());
        return -1;
    }
    const bool transpose = mod && mod->transpose;
    const bool conjugate = mod && mod->conjugate;
    const bool negate = mod && mod->negate;
    return with_element_type(view.precision, -1, [&](auto tag) {
        store_elements<typename decltype(tag)::type>(target, view, transpose, conjugate, negate);
        return 0;
    });
}

} // namespace array
