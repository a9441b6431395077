// Band matrix times column vector, and scaling by a scalar in
// place.
#include <complex>
#include <cstdlib>

#include "bandstore_internal.h"
#include "bandstore_op.h"
#include "velm/band_product.h"
#include "velm_elements/element_arith.h"

using namespace bandstore;

namespace {

// The product in the matrix precision: (a + bi)(c + di) = (ac - bd) + (ad + bc)i
// for complex elements, wrapped products for int and long.
template <class T> T times(T a, T b)
{
    // Worked through, (1 + 2i)(3 + 4i) has real part 1 * 3 - 2 * 4 = -5 and imaginary part 1 * 4 +
    // 2 * 3 = 10.
    if constexpr (velm_elements::is_complex_v<T>)
        return T(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
    else
        return velm_elements::multiply(a, b);
}

// Overwrites the matrix's own elements and leaves the padding alone. An unknown precision prints
// the trap line and changes nothing, and the return value is still 0.
int matrix_scalar_product(velm_object *matrix, const velm_object *scalar)
{
    printf("bandstore: matrix_scalar_product(0x%lx, 0x%lx)\n", address(matrix), address(scalar));
    for_precision(matrix->precision, op_unit, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        // The scalar is read as the matrix's element type, so it must already hold a value of that
        // precision.
        const T s = velm_elements::load<T>(&scalar->u.scalar);
        const band_storage *band = record_of(matrix);
        T *values = static_cast<T *>(band->values);
        for (int64_t j = 0; j < cols_of(matrix); ++j) {
            const span rows = band_rows_of_column(j, rows_of(matrix), band);
            // The pointer is shifted so that column[i] is element (i, j). With kl = ku = 1 and j =
            // 2 it points at slot 5, which belongs to column 1; row 1, the first in the band, is
            // slot 6. Indexing must therefore stay within rows.
            T *column = values + band_offset(0, j, band);
            for (int64_t i = rows.first; i <= rows.last; ++i) column[i] = times(column[i], s);
        }
        return 0;
    });
    return 0;
}

} // namespace

// Replaces the vector's contents by the product, so argv[1] is both operand and result.
extern "C" VELM_EXPORT int velm_band_general_band_matvec(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    velm_object *x = argv[1].object;
    printf("velm_band_general_band_matvec(0x%lx, 0x%lx)\n", address(A), address(x));
    const int size = velm_element_size(A->precision);
    const int32_t m = rows_of(A), n = cols_of(A);
    const band_storage *band = record_of(A);
    // The product needs an array of its own: its length is the row count, and x is still being
    // read while y is written.
    void *y = velm_malloc((int64_t)m * size, "vector");
    if (!y) return -1;
    const void *a = band->values, *xs = x->u.vector.data;
    const int32_t kl = band->kl, ku = band->ku;
    switch (A->precision) {
    case VELM_PREC_FLOAT:
        velm::band_product(m, n, kl, ku, static_cast<const float *>(a), 1.0f,
                           static_cast<const float *>(xs), 0.0f, static_cast<float *>(y));
        break;
    case VELM_PREC_DOUBLE:
        velm::band_product(m, n, kl, ku, static_cast<const double *>(a), 1.0,
                           static_cast<const double *>(xs), 0.0, static_cast<double *>(y));
        break;
    case VELM_PREC_COMPLEX: {
        using C = std::complex<float>;
        velm::band_product(m, n, kl, ku, static_cast<const C *>(a), C(1),
                           static_cast<const C *>(xs), C(0), static_cast<C *>(y));
        break;
    }
    case VELM_PREC_DOUBLE_COMPLEX: {
        using Z = std::complex<double>;
        velm::band_product(m, n, kl, ku, static_cast<const Z *>(a), Z(1),
                           static_cast<const Z *>(xs), Z(0), static_cast<Z *>(y));
        break;
    }
    // For a precision outside the four floating ones the new array is dropped and x stays
    // unchanged.
    default:
        trap(op_unit, __LINE__);
        free(y);
        return 0;
    }
    // xs points at this array, so it may go only after the product is done. A 5 x 3 matrix turns a
    // vector of length 3 into one of length 5, which is why the length changes too.
    free(x->u.vector.data);
    x->u.vector.data = y;
    x->u.vector.length = m;
    return 0;
}

extern "C" VELM_EXPORT int velm_band_mul_matrix_scalar(int, module_arg *argv)
{
    return matrix_scalar_product(argv[0].object, argv[1].object);
}

// The scalar comes first here, so the operands are swapped; the matrix is again the one modified.
extern "C" VELM_EXPORT int velm_band_mul_scalar_matrix(int, module_arg *argv)
{
    return matrix_scalar_product(argv[1].object, argv[0].object);
}
