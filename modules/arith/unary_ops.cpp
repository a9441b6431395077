// Negation, complex conjugation, transposition and conjugate transposition
// of scalars, row and column vectors, dense matrices and cubic arrays. The
// operand is never changed: the result is a new object in argv[1].
//
// Transposition turns a column vector into a row vector of the same elements
// and back, transposes a dense matrix, and transposes every layer of a cubic
// array: d0 x d1 x d2 becomes d0 x d2 x d1 with element (i, j, k) of the
// result equal to element (i, k, j) of the operand.
#include <algorithm>

#include "arith_entries.h"
#include "arith_support.h"

namespace arith {

namespace {

// Transposes a rows x cols column-major block into a cols x rows one, in
// tiles so that both sides stay in cache.
template <class T, class F>
void transpose_block(const T *in, T *out, int64_t rows, int64_t cols, F f)
{
    constexpr int64_t tile = 32;
    for (int64_t j0 = 0; j0 < cols; j0 += tile)
        for (int64_t i0 = 0; i0 < rows; i0 += tile)
            for (int64_t j = j0; j < std::min(j0 + tile, cols); ++j)
                for (int64_t i = i0; i < std::min(i0 + tile, rows); ++i)
                    out[j + cols * i] = f(in[i + rows * j]);
}

velm_object *new_transposed(const velm_object *a)
{
    switch (a->kind) {
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
        return new_vector(a->kind == VELM_KIND_COLUMN_VECTOR ? VELM_KIND_ROW_VECTOR
                                                             : VELM_KIND_COLUMN_VECTOR,
                          a->precision, a->u.vector.length);
    case VELM_KIND_MATRIX: return new_dense(a->precision, a->u.matrix.cols, a->u.matrix.rows);
    case VELM_KIND_CUBIC_ARRAY:
        return new_cubic(a->precision, a->u.cubic.d0, a->u.cubic.d2, a->u.cubic.d1);
    default: return new_like(a);
    }
}

template <class T, class F> void fill_transposed(const velm_object *a, velm_object *r, F f)
{
    const T *in = static_cast<const T *>(elements_of(a));
    T *out = static_cast<T *>(elements_of(r));
    if (a->kind == VELM_KIND_MATRIX) {
        transpose_block(in, out, a->u.matrix.rows, a->u.matrix.cols, f);
    } else if (a->kind == VELM_KIND_CUBIC_ARRAY) {
        const int64_t d1 = a->u.cubic.d1, d2 = a->u.cubic.d2, layer = d1 * d2;
        for (int64_t i = 0; i < a->u.cubic.d0; ++i)
            transpose_block(in + i * layer, out + i * layer, d1, d2, f);
    } else {
        // Scalars and vectors: the elements stay in order.
        for (int64_t k = 0, n = element_count_of(a); k < n; ++k) out[k] = f(in[k]);
    }
}

template <class T, class F> void fill_mapped(const velm_object *a, velm_object *r, F f)
{
    const T *in = static_cast<const T *>(elements_of(a));
    T *out = static_cast<T *>(elements_of(r));
    for (int64_t k = 0, n = element_count_of(a); k < n; ++k) out[k] = f(in[k]);
}

bool routable(const velm_object *a)
{
    switch (a->kind) {
    case VELM_KIND_SCALAR:
    case VELM_KIND_COLUMN_VECTOR:
    case VELM_KIND_ROW_VECTOR:
    case VELM_KIND_CUBIC_ARRAY: return true;
    case VELM_KIND_MATRIX: return is_dense(a);
    default: return false;
    }
}

// conjugate_elements: conjugate each element; transpose: change the shape.
int unary(const char *name, int argc, module_arg *argv, bool transpose, bool conjugate_elements,
          bool negate_elements)
{
    velm_object *a = argv[0].object;
    trace(name, a);
    // A matrix of another format reached through a wildcard row: not ours.
    if (argc != 1 || !routable(a)) return -1;
    velm_object *r = transpose ? new_transposed(a) : new_like(a);
    if (!r) return -1;
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto f = [=](T x) {
            if (conjugate_elements) x = conjugate(x);
            return negate_elements ? negate(x) : x;
        };
        if (transpose)
            fill_transposed<T>(a, r, f);
        else
            fill_mapped<T>(a, r, f);
        return 0;
    });
    return deliver(r, rc, &argv[1]);
}

} // namespace

} // namespace arith

using namespace arith;

int arith_negate(int argc, module_arg *argv)
{
    return unary("arith_negate", argc, argv, false, false, true);
}

int arith_conjugate(int argc, module_arg *argv)
{
    return unary("arith_conjugate", argc, argv, false, true, false);
}

int arith_transpose(int argc, module_arg *argv)
{
    return unary("arith_transpose", argc, argv, true, false, false);
}

int arith_conjugate_transpose(int argc, module_arg *argv)
{
    return unary("arith_conjugate_transpose", argc, argv, true, true, false);
}
