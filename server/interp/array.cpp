// Brace construction. "," stacks items top to bottom, ";" places them side
// by side and ";;" stacks layers; matrices are built in the dense format,
// or in compressed-row storage when every item is a matrix of another format.
#include "interp/array.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/names.h"
#include "core/var.h"
#include "interp/assign.h"
#include "interp/elements.h"
#include "interp/evaluate.h"
#include "interp/value.h"

namespace velm {

namespace {

constexpr int64_t max_extent = std::numeric_limits<int32_t>::max();

// The list of count consecutive positions from start; empty for count 0.
clist *consecutive(int64_t start, int64_t count)
{
    clist *list = clist_new();
    if (!list) return nullptr;
    bool ok = true;
    if (count == 1)
        ok = clist_append_point(list, int32_t(start)) != nullptr;
    else if (count > 1)
        ok = clist_append_range(list, int32_t(start), int32_t(start + count - 1)) != nullptr;
    if (!ok) {
        clist_free(list);
        return nullptr;
    }
    return list;
}

struct list_guard {
    clist *lists[2] = {};
    ~list_guard()
    {
        clist_free(lists[0]);
        clist_free(lists[1]);
    }
};

// Values and objects made for one construction, released on every path.
struct item_values {
    std::vector<value *> values;
    ~item_values()
    {
        for (value *v : values) value_free(v);
    }
};

struct owned_object {
    velm_object *object = nullptr;
    ~owned_object() { velm_object_free(object); }
};

void discard_matrix(velm_object *m)
{
    if (m->u.matrix.storage)
        velm_object_free(m);
    else
        free(m);
}

struct item {
    value *v;
    velm_object *object; // the variable's own object
    int64_t rows, cols;  // shape seen through the item's modifier
};

// The item's object as stores read it: a range as a column vector of its
// values (made into holder), anything else as it is.
velm_object *storable(velm_object *object, owned_object &holder)
{
    if (object->kind != VELM_KIND_RANGE) return object;
    holder.object = velm_object_new_column_vector_from_range(object);
    return holder.object;
}

// Evaluates the items and measures them; false after a message.
bool collect_items(expression *const *exprs, int count, int direction, item_values &owned,
                   std::vector<item> &items, int64_t *rows, int64_t *cols, bool *other_matrices)
{
    const int dense = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    *rows = *cols = 0;
    *other_matrices = true;
    for (int k = 0; k < count; ++k) {
        const int position = k + 1;
        value *v = evaluate_expression(exprs[k]);
        if (!v) {
            error("%d%s element: failed to evaluate", position, ordinal_suffix_teens(position));
            return false;
        }
        owned.values.push_back(v);
        velm_object *object = var_get(v->name);
        if (!object) {
            error("%d%s element: undefined variable: %s", position, ordinal_suffix_teens(position),
                  v->name);
            return false;
        }
        if (object->kind == VELM_KIND_CUBIC_ARRAY) {
            // A cubic array has no place in a flat list: refuse it rather
            // than size the result by extents it does not have.
            error("%d%s element: cannot concatenate a cubic array", position,
                  ordinal_suffix_teens(position));
            return false;
        }
        const auto shape = value_shape(object, v->mod);
        if (object->kind != VELM_KIND_MATRIX || object->format_id == dense) *other_matrices = false;
        const int64_t fixed = direction == VELM_KIND_COLUMN_VECTOR ? shape[1] : shape[0];
        const int64_t grows = direction == VELM_KIND_COLUMN_VECTOR ? shape[0] : shape[1];
        int64_t &common = direction == VELM_KIND_COLUMN_VECTOR ? *cols : *rows;
        int64_t &total = direction == VELM_KIND_COLUMN_VECTOR ? *rows : *cols;
        if (k == 0)
            common = fixed;
        else if (fixed != common) {
            error("size mismatch among elements to be concatenated");
            return false;
        }
        total += grows;
        items.push_back({v, object, shape[0], shape[1]});
    }
    if (*rows > max_extent || *cols > max_extent) {
        error("size mismatch among elements to be concatenated");
        return false;
    }
    return true;
}

velm_object *fill_vector(const std::vector<item> &items, int precision, int64_t rows, int64_t cols,
                         const format_proc_table *table)
{
    const bool column = rows >= cols;
    const int64_t length = column ? rows : cols;
    velm_object *result = new_vector_of_kind(
        column ? VELM_KIND_COLUMN_VECTOR : VELM_KIND_ROW_VECTOR, precision, int32_t(length));
    if (!result) return nullptr;
    int64_t p = 0;
    for (const item &it : items) {
        // Along a vector result an item spans its element count: its other
        // extent is 1, or 0 when it holds no element at all (an empty range
        // beside another), and then it fills nothing.
        const int64_t len = it.rows * it.cols;
        if (p + len > length) break;
        list_guard lists;
        owned_object holder;
        velm_object *source = storable(it.object, holder);
        lists.lists[0] = consecutive(p, len);
        if (!source || !lists.lists[0]) {
            velm_object_free(result);
            return nullptr;
        }
        if (source->kind == VELM_KIND_MATRIX) {
            if (table->proc_assign(result, lists.lists, 1, source, it.v->mod) < 0) {
                error("proc_assign() failed");
                velm_object_free(result);
                return nullptr;
            }
        } else if (do_assign_vector(result, lists.lists, 1, source, it.v->mod) < 0) {
            velm_object_free(result);
            return nullptr;
        }
        p += len;
    }
    if (p != length) {
        // Items that cannot fill the result exactly leave no element unset.
        error("size mismatch among elements to be concatenated");
        velm_object_free(result);
        return nullptr;
    }
    return result;
}

velm_object *fill_matrix(const std::vector<item> &items, int precision, int format_id, int64_t rows,
                         int64_t cols, int direction, const format_proc_table *table)
{
    if (!table->proc_new) {
        error("proc_new() not defined (fatal)");
        return nullptr;
    }
    velm_object *m = velm_object_new_matrix(precision, format_id, int32_t(rows), int32_t(cols));
    if (!m) return nullptr;
    if (table->proc_new(m) < 0) {
        error("proc_new() failed (fatal)");
        discard_matrix(m);
        return nullptr;
    }
    int64_t p = 0;
    for (const item &it : items) {
        const bool stacking = direction == VELM_KIND_COLUMN_VECTOR;
        const int64_t k = stacking ? it.rows : it.cols;
        list_guard lists;
        owned_object holder;
        velm_object *source = storable(it.object, holder);
        lists.lists[0] = stacking ? consecutive(p, k) : consecutive(0, rows);
        lists.lists[1] = stacking ? consecutive(0, cols) : consecutive(p, k);
        if (!source || !lists.lists[0] || !lists.lists[1]) {
            velm_object_free(m);
            return nullptr;
        }
        if (table->proc_assign(m, lists.lists, 2, source, it.v->mod) < 0) {
            error("proc_assign() failed");
            velm_object_free(m);
            return nullptr;
        }
        p += k;
    }
    return m;
}

// A dense copy of a matrix's elements for a cubic layer; null after a message.
velm_object *dense_layer(velm_object *matrix, owned_object &holder)
{
    const int dense = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    if (dense >= 0 && matrix->format_id == dense) return matrix;
    const format_proc_table *table = velm_find_format_proc_table(matrix->format_id);
    if (dense < 0 || !table || !table->proc_to_dense) {
        error("proc_to_dense() not defined (fatal)");
        return nullptr;
    }
    velm_object *copy = velm_object_new_matrix(matrix->precision, dense, matrix->u.matrix.rows,
                                               matrix->u.matrix.cols);
    if (!copy) return nullptr;
    if (table->proc_to_dense(matrix, copy) < 0) {
        error("proc_to_dense() failed (fatal)");
        discard_matrix(copy);
        return nullptr;
    }
    holder.object = copy;
    return copy;
}

// Layer extents (d1, d2) and layer count of one cubic item.
struct layers {
    int64_t d0, d1, d2;
};

layers layers_of(const velm_object *o)
{
    switch (o->kind) {
    case VELM_KIND_SCALAR: return {1, 1, 1};
    case VELM_KIND_RANGE: return {1, 1, o->u.range.count > 0 ? o->u.range.count : 0};
    case VELM_KIND_COLUMN_VECTOR: return {1, 1, o->u.vector.length};
    case VELM_KIND_ROW_VECTOR: return {1, o->u.vector.length, 1};
    case VELM_KIND_MATRIX: return {1, o->u.matrix.rows, o->u.matrix.cols};
    case VELM_KIND_CUBIC_ARRAY: return {o->u.cubic.d0, o->u.cubic.d1, o->u.cubic.d2};
    default: trap("interp", __LINE__); return {0, 0, 0};
    }
}

// Copies one item's elements to the cubic array at element position p;
// false after a message.
bool place_layer(velm_object *cube, int64_t p, velm_object *o)
{
    const int precision = cube->precision;
    void *at = element_at(cube->u.cubic.data, precision, p);
    const layers l = layers_of(o);
    const size_t count = size_t(l.d0 * l.d1 * l.d2);
    switch (o->kind) {
    case VELM_KIND_SCALAR: memcpy(at, &o->u.scalar, element_bytes(precision)); return true;
    case VELM_KIND_RANGE:
        for (size_t k = 0; k < count; ++k)
            static_cast<int32_t *>(at)[k] = o->u.range.start + int32_t(k);
        return true;
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        if (count) memcpy(at, o->u.vector.data, count * element_bytes(precision));
        return true;
    case VELM_KIND_MATRIX: {
        // Layer element (j, k) sits at k * rows + j: the column-major order.
        owned_object holder;
        velm_object *dense = dense_layer(o, holder);
        if (!dense) return false;
        const auto *storage = static_cast<const dense_storage *>(dense->u.matrix.storage);
        if (count && (!storage || !storage->values)) {
            trap("interp", __LINE__);
            return false;
        }
        if (count) memcpy(at, storage->values, count * element_bytes(precision));
        return true;
    }
    case VELM_KIND_CUBIC_ARRAY:
        if (count) memcpy(at, o->u.cubic.data, count * element_bytes(precision));
        return true;
    default: trap("interp", __LINE__); return false;
    }
}

struct object_list {
    std::vector<velm_object *> objects;
    ~object_list()
    {
        for (velm_object *o : objects) velm_object_free(o);
    }
};

// The bound of a range: an int or long scalar (a long's low 32 bits).
bool range_bound(const expression *e, const char *message, int32_t *bound)
{
    value *v = evaluate_expression(e);
    if (!v) return false;
    velm_object *o = value_take_object(v);
    value_free(v);
    if (!o) return false;
    const bool ok = o->kind == VELM_KIND_SCALAR &&
                    (o->precision == VELM_PREC_INT || o->precision == VELM_PREC_LONG);
    if (ok)
        *bound = o->precision == VELM_PREC_INT ? o->u.scalar.i
                                               : int32_t(uint32_t(uint64_t(o->u.scalar.l)));
    else
        error("%s", message);
    velm_object_free(o);
    return ok;
}

} // namespace

velm_object *new_array(expression *const *exprs, int count, int direction)
{
    item_values owned;
    std::vector<item> items;
    int64_t rows = 0, cols = 0;
    bool other_matrices = false;
    if (!collect_items(exprs, count, direction, owned, items, &rows, &cols, &other_matrices))
        return nullptr;

    const int precision = items[0].object->precision;
    for (const item &it : items)
        if (it.object->precision != precision) {
            error("precision mismatch among elements to be concatenated");
            return nullptr;
        }

    const int format_id = other_matrices ? velm_find_format_id(VELM_CRS_FORMAT_NAME)
                                         : velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    const format_proc_table *table =
        format_id >= 0 ? velm_find_format_proc_table(format_id) : nullptr;
    if (!table) {
        error("velm_find_format_proc_table() failed (fatal)");
        return nullptr;
    }
    if (!table->proc_assign) {
        error("proc_assign() not defined (fatal)");
        return nullptr;
    }

    velm_object *result = nullptr;
    if (rows == 1 && cols == 1) {
        // One item holds the single element; the others are empty.
        for (const item &it : items)
            if (it.rows == 1 && it.cols == 1) {
                result = value_get_modified_object(it.v);
                break;
            }
    } else if (rows <= 1 || cols <= 1)
        result = fill_vector(items, precision, rows, cols, table);
    else
        result = fill_matrix(items, precision, format_id, rows, cols, direction, table);
    if (result) printf("new_array() => 0x%lx (%s)\n", address(result), kind_name(result->kind));
    return result;
}

velm_object *new_cubic_array(expression *const *exprs, int count)
{
    object_list owned;
    for (int k = 0; k < count; ++k) {
        value *v = evaluate_expression(exprs[k]);
        if (!v) return nullptr;
        velm_object *o = value_take_object(v);
        value_free(v);
        if (!o) return nullptr;
        owned.objects.push_back(o);
    }

    const velm_object *first = owned.objects[0];
    const layers shape = layers_of(first);
    int64_t d0 = 0;
    for (const velm_object *o : owned.objects) {
        if (o->precision != first->precision) {
            error("precision mismatch in cubic array elements");
            return nullptr;
        }
        const layers l = layers_of(o);
        if (l.d1 != shape.d1 || l.d2 != shape.d2) {
            error("size mismatch in cubic array construction");
            return nullptr;
        }
        d0 += l.d0;
    }
    if (d0 > max_extent) {
        error("size mismatch in cubic array construction");
        return nullptr;
    }

    velm_object *cube = velm_object_new_cubic_array(first->precision, int32_t(d0),
                                                    int32_t(shape.d1), int32_t(shape.d2));
    if (!cube) return nullptr;
    int64_t p = 0;
    for (velm_object *o : owned.objects) {
        if (!place_layer(cube, p, o)) {
            velm_object_free(cube);
            return nullptr;
        }
        const layers l = layers_of(o);
        p += l.d0 * l.d1 * l.d2;
    }
    printf("new_cubic_array() => 0x%lx\n", address(cube));
    return cube;
}

velm_object *new_range(const expression *start, const expression *end)
{
    int32_t from = 0, to = 0;
    if (!range_bound(start, "the start of range must be a scalar integer", &from) ||
        !range_bound(end, "the end of range must be a scalar integer", &to))
        return nullptr;
    // A reversed range holds no value: its count stops at zero, so nothing
    // sized by it can go negative. Its bounds stay as written, since an
    // index range reads them as open bounds.
    const int64_t count = int64_t(to) - from + 1;
    if (count > max_extent) {
        error("the range is too long");
        return nullptr;
    }
    auto *range = static_cast<velm_object *>(calloc(1, sizeof(velm_object)));
    if (!range) return nullptr;
    range->kind = VELM_KIND_RANGE;
    range->precision = VELM_PREC_INT;
    range->u.range.count = int32_t(count > 0 ? count : 0);
    range->u.range.start = from;
    range->u.range.end = to;
    printf("new_range() => 0x%lx\n", address(range));
    return range;
}

} // namespace velm
