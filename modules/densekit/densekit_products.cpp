// Dense matrix times column vector in double and double complex, in place of
// the vector, and the dot product of a float or double row and column vector.
#include <complex>
#include <cstdio>
#include <cstring>

#include "densekit.h"
#include "velm/blas_dumb.h"

namespace densekit {

namespace {

using dcomplex = std::complex<double>;

// The overloads let mat_vec_product select the BLAS routine by element type. The leading dimension
// is m, so columns are stored without gaps, and with beta 0 the old contents of y are not used.
void gemv(int32_t m, int32_t n, const double *a, const double *x, double *y)
{
    call_dgemv('N', m, n, 1.0, a, m, x, 1, 0.0, y, 1);
}

void gemv(int32_t m, int32_t n, const dcomplex *a, const dcomplex *x, dcomplex *y)
{
    const dcomplex one(1, 0), zero(0, 0);
    call_zgemv('N', m, n, &one, a, m, x, 1, &zero, y, 1);
}

// y = A x; y becomes x's element array.
template <class T> int mat_vec_product(const char *name, int argc, module_arg *argv)
{
    if (argc < 2) return -1;
    velm_object *a = argv[0].object, *x = argv[1].object;
    printf("densekit: %s(0x%lx, 0x%lx)\n", name, address(a), address(x));
    if (!a || a->kind != VELM_KIND_MATRIX || !x || x->kind != VELM_KIND_COLUMN_VECTOR ||
        a->u.matrix.cols != x->u.vector.length)
        return -1;
    const int32_t rows = a->u.matrix.rows, cols = a->u.matrix.cols;
    // The product needs its own array: BLAS does not allow x and y to overlap, and the lengths may
    // differ. A 3 x 2 matrix takes a vector of length 2 and gives one of length 3.
    work_array<T> y = allocate_work<T>(rows, "densekit: product");
    if (!y) return -1;
    // BLAS returns without touching y when a dimension is zero, so a matrix with rows but no
    // columns is handled below: 3 x 0 times an empty vector gives three zeros.
    if (rows > 0 && cols > 0)
        gemv(rows, cols, static_cast<const T *>(dense_values(a)),
             static_cast<const T *>(x->u.vector.data), y.get());
    else if (rows > 0)
        std::memset(static_cast<void *>(y.get()), 0, sizeof(T) * (size_t)rows);
    // From here on the operand changes, so every failure return lies above and leaves x as it was.
    // The old array is freed only after the product has read it, and release passes the new one to
    // x.
    free(x->u.vector.data);
    x->u.vector.data = y.release();
    x->u.vector.length = rows;
    return 0;
}

} // namespace

} // namespace densekit

using namespace densekit;

int densekit_double_mat_vec_product(int argc, module_arg *argv)
{
    return mat_vec_product<double>("double_mat_vec_product", argc, argv);
}

int densekit_doublecomplex_mat_vec_product(int argc, module_arg *argv)
{
    return mat_vec_product<dcomplex>("doublecomplex_mat_vec_product", argc, argv);
}

int densekit_dot_product(int argc, module_arg *argv)
{
    if (argc < 2) return -1;
    velm_object *x = argv[0].object, *y = argv[1].object;
    printf("densekit: dot_product(0x%lx, 0x%lx)\n", address(x), address(y));
    // Equal lengths are required because one n drives the reads of both arrays. Two empty vectors
    // pass, and BLAS gives 0 for them.
    if (!is_vector(x) || !is_vector(y) || x->u.vector.length != y->u.vector.length) return -1;
    const int32_t n = x->u.vector.length;
    velm_object *result = nullptr;
    // The cases mirror the precision mask of the dot product's table row; widening that mask needs
    // a case here, or the call ends in the trap.
    switch (x->precision) {
    case VELM_PREC_FLOAT:
        result = velm_object_new_float(call_sdot(n, static_cast<const float *>(x->u.vector.data), 1,
                                                 static_cast<const float *>(y->u.vector.data), 1));
        break;
    case VELM_PREC_DOUBLE:
        result =
            velm_object_new_double(call_ddot(n, static_cast<const double *>(x->u.vector.data), 1,
                                             static_cast<const double *>(y->u.vector.data), 1));
        break;
    default: velm::trap(unit, __LINE__); return -1;
    }
    if (!result) return -1;
    // argv[2] is written only on success; the operands are left unchanged.
    argv[2].object = result;
    return 0;
}
