// Whole assignment and element stores into vectors and matrices.
#include "interp/assign.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/malloc_ptr.h"
#include "core/names.h"
#include "core/var.h"
#include "interp/elements.h"

namespace velm {

namespace {

using positions_ptr = malloc_ptr<int32_t>;

template <class T> void store_real(void *out, const void *in, bool negate)
{
    const T v = *static_cast<const T *>(in);
    *static_cast<T *>(out) = negate ? T(-v) : v;
}

template <class T> void store_complex(void *out, const void *in, bool conjugate, bool negate)
{
    const T *v = static_cast<const T *>(in);
    T re = v[0], im = v[1];
    if (negate && conjugate)
        re = -re; // -(conj z) = -re + i im
    else if (negate) {
        re = -re;
        im = -im;
    } else if (conjugate)
        im = -im;
    T *o = static_cast<T *>(out);
    o[0] = re;
    o[1] = im;
}

void store_element(void *out, const void *in, int precision, bool conjugate, bool negate)
{
    switch (precision) {
    case VELM_PREC_FLOAT: store_real<float>(out, in, negate); break;
    case VELM_PREC_DOUBLE: store_real<double>(out, in, negate); break;
    case VELM_PREC_INT: store_real<int32_t>(out, in, negate); break;
    case VELM_PREC_LONG: store_real<int64_t>(out, in, negate); break;
    case VELM_PREC_COMPLEX: store_complex<float>(out, in, conjugate, negate); break;
    case VELM_PREC_DOUBLE_COMPLEX: store_complex<double>(out, in, conjugate, negate); break;
    default: trap("interp", __LINE__); break;
    }
}

int assign_whole(const char *name, value *source)
{
    velm_object *object = value_take_object(source);
    if (!object) return -1;
    var_free(name);
    var_add(name, object);
    printf("assigned to %s:\n", name);
    velm_object_pprint(object, 1);
    return 0;
}

int assign_matrix(velm_object *target, clist **lists, int count, velm_object *source, modifier *mod)
{
    const int format_id = target->kind == VELM_KIND_MATRIX ? target->format_id : source->format_id;
    const format_proc_table *table = velm_find_format_proc_table(format_id);
    if (!table) return -1;
    if (!table->proc_assign) {
        error("proc_assign() not defined");
        return -1;
    }
    if (table->proc_assign(target, lists, count, source, mod) < 0) {
        error("proc_assign() failed");
        return -1;
    }
    return 0;
}

// The element store once both objects are known; ranges on either side are
// handled by the caller.
int assign_elements(velm_object *target, clist **lists, int count, velm_object *source,
                    modifier *mod)
{
    if (source->kind == VELM_KIND_MATRIX || target->kind == VELM_KIND_MATRIX)
        return assign_matrix(target, lists, count, source, mod);
    return do_assign_vector(target, lists, count, source, mod);
}

bool kinds_assignable(const velm_object *target, const velm_object *source)
{
    switch (target->kind) {
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_RANGE:
    case VELM_KIND_MATRIX: break;
    default: error("invalid assignment"); return false;
    }
    switch (source->kind) {
    case VELM_KIND_SCALAR:
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_RANGE: return true;
    case VELM_KIND_MATRIX:
        if (target->kind == VELM_KIND_MATRIX && target->format_id != source->format_id) {
            error("*** storage format mismatch");
            return false;
        }
        return true;
    default: error("invalid assignment"); return false;
    }
}

int assign_part(const char *name, clist **lists, int count, value *source)
{
    velm_object *s = var_get(source->name);
    velm_object *d = var_get(name);
    if (!s) {
        error("undefined variable: %s", source->name);
        return -1;
    }
    if (!d) {
        error("undefined variable: %s", name);
        return -1;
    }
    if (s->precision != d->precision) {
        error("*** precision mismatch");
        return -1;
    }
    if (!kinds_assignable(d, s)) return -1;

    std::unique_ptr<velm_object, decltype(&velm_object_free)> source_vector(nullptr,
                                                                            velm_object_free);
    if (s->kind == VELM_KIND_RANGE) {
        source_vector.reset(velm_object_new_column_vector_from_range(s));
        if (!source_vector) return -1;
        s = source_vector.get();
    }
    if (d->kind == VELM_KIND_RANGE) {
        // A range target becomes the column vector of its values first.
        velm_object *vector = velm_object_new_column_vector_from_range(d);
        if (!vector) return -1;
        var_free(name);
        var_add(name, vector);
        d = vector;
    }
    return assign_elements(d, lists, count, s, source->mod);
}

} // namespace

int do_assign_vector(velm_object *target, clist **lists, int count, velm_object *source,
                     const modifier *mod)
{
    if (count != 1) {
        trap("interp", __LINE__);
        return -1;
    }
    const int precision = target->precision;
    const int32_t k = clist_length(lists[0]);
    positions_ptr targets(clist_expand(lists[0]));
    if (!targets) return -1;

    const bool complex = is_complex_precision(source->precision);
    const bool negate = mod && mod->negate;
    const bool conjugate = complex && mod && mod->conjugate;

    const void *elements = &source->u.scalar;
    int32_t available = 1;
    positions_ptr sources;
    if (source->kind != VELM_KIND_SCALAR) {
        elements = source->u.vector.data;
        available = source->u.vector.length;
        if (mod && mod->count > 0) {
            clist_set_defaults(mod->lists[0], 0, available - 1);
            if (clist_length(mod->lists[0]) < k || clist_max(mod->lists[0]) >= available) {
                trap("interp", __LINE__);
                return -1;
            }
            sources.reset(clist_expand(mod->lists[0]));
            if (!sources) return -1;
        }
    }
    if (!sources && source->kind != VELM_KIND_SCALAR && available < k) {
        trap("interp", __LINE__);
        return -1;
    }
    const int32_t length = target->u.vector.length;
    for (int32_t i = 0; i < k; ++i) {
        const int32_t p = targets.get()[i];
        if (p < 0 || p >= length) {
            trap("interp", __LINE__);
            return -1;
        }
        const int32_t q = source->kind == VELM_KIND_SCALAR ? 0 : sources ? sources.get()[i] : i;
        store_element(element_at(target->u.vector.data, precision, p),
                      element_at(elements, precision, q), precision, conjugate, negate);
    }
    return 0;
}

int do_assign(const char *name, clist **lists, int count, value *source)
{
    if (count == 0) return assign_whole(name, source);
    return assign_part(name, lists, count, source);
}

} // namespace velm
