// Arithmetic on dense matrices: element-wise "+", "-", "*@", "/@" between two
// matrices of one shape, and the products matrix * matrix, matrix * column
// vector and row vector * matrix: through BLAS for the float and complex
// precisions, plain loops in column-major order for int and long.
#include "arith_support.h"
#include "blas_calls.h"
#include "vecmat_entries.h"

namespace arith {

namespace {

// Shared body of the four element-wise entries; op supplies the arithmetic and name the entry
// shown in the trace and messages.
template <class Op> int elementwise(const char *name, int argc, module_arg *argv, Op op)
{
    velm_object *a = argv[0].object, *b = argv[1].object;
    trace(name, a, b);
    if (argc != 2 || !is_dense(a) || !is_dense(b)) return -1;
    // Shapes must match exactly, with no stretching of a single row or column: 2 x 3 with 3 x 2 is
    // refused although both hold six elements.
    if (a->u.matrix.rows != b->u.matrix.rows || a->u.matrix.cols != b->u.matrix.cols ||
        a->precision != b->precision) {
        velm::report_from(module_name, "%s: matrices of one shape and precision expected", name);
        return -1;
    }
    velm_object *r = new_like(a);
    if (!r) return -1;
    return deliver(r, combine_elements(name, a, b, r, op), &argv[2]);
}

// out (m x n) = a (m x p) * b (p x n), all column-major.
template <class T> void product(const T *a, const T *b, T *out, int64_t m, int64_t p, int64_t n)
{
    // Decided at compile time: int and long have no BLAS routine, so for them only the loops below
    // are built.
    if constexpr (blas::available<T>) {
        // BLAS wants leading dimensions of at least 1, so empty extents go to the loops for every
        // type. With p = 0 the loops still clear the result: 2 x 0 times 0 x 3 gives six zeros.
        if (m > 0 && p > 0 && n > 0) {
            // A single result column is a matrix-vector product. A single result row is computed
            // as the transpose of b (p x n) times a, which works because a 1 x p matrix lies
            // contiguously like a vector. When m and n are both 1 the first branch takes it.
            if (n == 1)
                blas::gemv("N", (int)m, (int)p, a, b, out);
            else if (m == 1)
                blas::gemv("T", (int)p, (int)n, b, a, out);
            else
                blas::gemm((int)m, (int)n, (int)p, a, b, out);
            return;
        }
    }
    // The j, k, i order keeps the inner loop running down one column of a and one of out, which
    // are contiguous. The 64-bit indices matter for offsets such as m * j, which for 50000 x 50000
    // passes the int range.
    for (int64_t j = 0; j < n; ++j) {
        T *column = out + m * j;
        // The column is accumulated into below, so it has to start at zero; nothing here relies on
        // the caller having cleared out.
        for (int64_t i = 0; i < m; ++i) column[i] = T{};
        for (int64_t k = 0; k < p; ++k) {
            // Element (k, j) of b weights the whole column k of a. With p = 3, k = 1 and j = 2 it
            // is b[7].
            const T factor = b[k + p * j];
            const T *a_column = a + m * k;
            for (int64_t i = 0; i < m; ++i)
                column[i] = add(column[i], multiply(a_column[i], factor));
        }
    }
}

} // namespace

} // namespace arith

using namespace arith;

int vecmat_add_dense(int argc, module_arg *argv)
{
    return elementwise("vecmat_add_dense", argc, argv, add_elements);
}

int vecmat_sub_dense(int argc, module_arg *argv)
{
    return elementwise("vecmat_sub_dense", argc, argv, subtract_elements);
}

int vecmat_elem_mul_dense(int argc, module_arg *argv)
{
    return elementwise("vecmat_elem_mul_dense", argc, argv, multiply_elements);
}

int vecmat_elem_div_dense(int argc, module_arg *argv)
{
    return elementwise("vecmat_elem_div_dense", argc, argv, divide_elements);
}

int vecmat_mul_dense_dense(int argc, module_arg *argv)
{
    velm_object *a = argv[0].object, *b = argv[1].object;
    trace("vecmat_mul_dense_dense", a, b);
    if (argc != 2 || !is_dense(a) || !is_dense(b)) return -1;
    // The inner extents must agree, and so must the precisions, because one element type T is used
    // to read both operands: 2 x 3 by 3 x 4 passes and gives 2 x 4.
    if (a->u.matrix.cols != b->u.matrix.rows || a->precision != b->precision) {
        velm::report_from(module_name, "vecmat_mul_dense_dense: cannot multiply %d x %d by %d x %d",
                          a->u.matrix.rows, a->u.matrix.cols, b->u.matrix.rows, b->u.matrix.cols);
        return -1;
    }
    velm_object *r = new_dense(a->precision, a->u.matrix.rows, b->u.matrix.cols);
    if (!r) return -1;
    // The lambda is instantiated for the element type that matches the precision. r was created
    // with that same precision, so all three casts to T agree.
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        product(static_cast<const T *>(elements_of(a)), static_cast<const T *>(elements_of(b)),
                static_cast<T *>(elements_of(r)), a->u.matrix.rows, a->u.matrix.cols,
                b->u.matrix.cols);
        return 0;
    });
    return deliver(r, rc, &argv[2]);
}

int vecmat_mul_dense_column(int argc, module_arg *argv)
{
    velm_object *a = argv[0].object, *x = argv[1].object;
    trace("vecmat_mul_dense_column", a, x);
    // The kind is checked before u.vector is read below, since a matrix keeps its extents in
    // u.matrix instead.
    if (argc != 2 || !is_dense(a) || x->kind != VELM_KIND_COLUMN_VECTOR) return -1;
    if (a->u.matrix.cols != x->u.vector.length || a->precision != x->precision) {
        velm::report_from(
            module_name,
            "vecmat_mul_dense_column: cannot multiply %d x %d by a vector of length %d",
            a->u.matrix.rows, a->u.matrix.cols, x->u.vector.length);
        return -1;
    }
    velm_object *r = new_vector(VELM_KIND_COLUMN_VECTOR, a->precision, a->u.matrix.rows);
    if (!r) return -1;
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The vector is passed as a matrix with one column, so n = 1 and the BLAS types take the
        // "N" branch of product unless an extent is zero.
        product(static_cast<const T *>(elements_of(a)), static_cast<const T *>(x->u.vector.data),
                static_cast<T *>(r->u.vector.data), a->u.matrix.rows, a->u.matrix.cols, 1);
        return 0;
    });
    return deliver(r, rc, &argv[2]);
}

int vecmat_mul_row_dense(int argc, module_arg *argv)
{
    velm_object *x = argv[0].object, *a = argv[1].object;
    trace("vecmat_mul_row_dense", x, a);
    if (argc != 2 || x->kind != VELM_KIND_ROW_VECTOR || !is_dense(a)) return -1;
    // The vector's length has to match the rows of the matrix, not its columns: length 2 by 2 x 3
    // gives a row vector of length 3.
    if (a->u.matrix.rows != x->u.vector.length || a->precision != x->precision) {
        velm::report_from(module_name,
                          "vecmat_mul_row_dense: cannot multiply a vector of length %d by %d x %d",
                          x->u.vector.length, a->u.matrix.rows, a->u.matrix.cols);
        return -1;
    }
    velm_object *r = new_vector(VELM_KIND_ROW_VECTOR, a->precision, a->u.matrix.cols);
    if (!r) return -1;
    int rc = for_precision(a->precision, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // A 1 x rows row vector times the matrix.
        product(static_cast<const T *>(x->u.vector.data), static_cast<const T *>(elements_of(a)),
                static_cast<T *>(r->u.vector.data), 1, a->u.matrix.rows, a->u.matrix.cols);
        return 0;
    });
    return deliver(r, rc, &argv[2]);
}
