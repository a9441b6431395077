// Arithmetic between two vectors: element-wise "+", "-", "*@", "/@" on two
// vectors of the same kind and length, the dot product row * column (a
// scalar, no conjugation) and the outer product column * row (a dense
// matrix); and a double column vector times a scalar in either order.
#include "arith_support.h"
#include "vecmat_entries.h"

namespace arith {

namespace {

// Same scheme as the dense version, but the result takes its kind from a as well, which is why the
// operands' kinds must agree.
template <class Op> int elementwise(const char *name, int argc, module_arg *argv, Op op)
{
    velm_object *a = argv[0].object, *b = argv[1].object;
    trace(name, a, b);
    if (argc != 2 || !is_vector(a) || !is_vector(b)) return -1;
    // A row and a column are refused even at equal length; their products have entries of their
    // own below.
    if (a->kind != b->kind || a->u.vector.length != b->u.vector.length ||
        a->precision != b->precision) {
        velm::report_from(module_name, "%s: vectors of one kind, length and precision expected",
                          name);
        return -1;
    }
    velm_object *r = new_like(a);
    if (!r) return -1;
    return deliver(r, combine_elements(name, a, b, r, op), &argv[2]);
}

// The order of the arguments matters: the dot product passes its operands as they come, the outer
// product passes them swapped.
bool row_and_column(const velm_object *row, const velm_object *column)
{
    return row->kind == VELM_KIND_ROW_VECTOR && column->kind == VELM_KIND_COLUMN_VECTOR;
}

} // namespace

} // namespace arith

using namespace arith;

int vecmat_add_vector(int argc, module_arg *argv)
{
    return elementwise("vecmat_add_vector", argc, argv, add_elements);
}

int vecmat_sub_vector(int argc, module_arg *argv)
{
    return elementwise("vecmat_sub_vector", argc, argv, subtract_elements);
}

int vecmat_elem_mul_vector(int argc, module_arg *argv)
{
    return elementwise("vecmat_elem_mul_vector", argc, argv, multiply_elements);
}

int vecmat_elem_div_vector(int argc, module_arg *argv)
{
    return elementwise("vecmat_elem_div_vector", argc, argv, divide_elements);
}

int vecmat_dot_row_column(int argc, module_arg *argv)
{
    velm_object *a = argv[0].object, *b = argv[1].object;
    trace("vecmat_dot_row_column", a, b);
    if (argc != 2 || !row_and_column(a, b)) return -1;
    // Equal lengths let the single loop bound below serve both arrays, and equal precisions let T
    // read both.
    if (a->u.vector.length != b->u.vector.length || a->precision != b->precision) {
        velm::report_from(module_name,
                          "vecmat_dot_row_column: vectors of one length and precision expected");
        return -1;
    }
    velm_object *r = new_scalar(a->precision);
    if (!r) return -1;
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T *x = static_cast<const T *>(a->u.vector.data);
        const T *y = static_cast<const T *>(b->u.vector.data);
        // Starts at zero, so two empty vectors give 0. The sum is kept in T itself, so a float
        // product is accumulated in float.
        T sum{};
        // Complex elements are multiplied as they are, so the element i with itself adds -1 and
        // not 1.
        for (int32_t k = 0; k < a->u.vector.length; ++k) sum = add(sum, multiply(x[k], y[k]));
        store<T>(&r->u.scalar, sum);
        return 0;
    });
    return deliver(r, rc, &argv[2]);
}

int vecmat_outer_column_row(int argc, module_arg *argv)
{
    velm_object *a = argv[0].object, *b = argv[1].object;
    trace("vecmat_outer_column_row", a, b);
    // Swapped on purpose: here b must be the row and a the column.
    if (argc != 2 || !row_and_column(b, a)) return -1;
    // Only the precisions have to match. The lengths are free, as they become the two extents: a
    // column of 3 and a row of 2 give a 3 x 2 matrix.
    if (a->precision != b->precision) {
        velm::report_from(module_name, "vecmat_outer_column_row: precision mismatch");
        return -1;
    }
    const int32_t rows = a->u.vector.length, cols = b->u.vector.length;
    velm_object *r = new_dense(a->precision, rows, cols);
    if (!r) return -1;
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        const T *x = static_cast<const T *>(a->u.vector.data);
        const T *y = static_cast<const T *>(b->u.vector.data);
        T *out = static_cast<T *>(elements_of(r));
        // Column-major fill: with 3 rows, element (2, 1) lands at index 5. Every element is
        // assigned, so r needs no clearing first. The 64-bit j also makes rows * j a 64-bit
        // product, which large results need.
        for (int64_t j = 0; j < cols; ++j)
            for (int64_t i = 0; i < rows; ++i) out[i + rows * j] = multiply(x[i], y[j]);
        return 0;
    });
    return deliver(r, rc, &argv[2]);
}

int vecmat_mul_scalar_column(int argc, module_arg *argv)
{
    // The last argument is 0 here and 1 in the reverse entry, matching the scalar's position in
    // argv according to the module's table rows.
    return scale("vecmat_mul_scalar_column", argc, argv, 0);
}

int vecmat_mul_column_scalar(int argc, module_arg *argv)
{
    return scale("vecmat_mul_column_scalar", argc, argv, 1);
}
