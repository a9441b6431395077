// The band LU solve A \ B (one or several right-hand sides) and the
// function rcond, both over the LAPACK band factorisation.
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bandstore_factor.h"
#include "bandstore_op.h"

using namespace bandstore;

namespace {

// Solves linear systems and estimates the reciprocal condition number by factoring a copy of the
// band, so that A itself stays unchanged. Both entry points check the shape and precision, make
// the copy and the pivot array, and call factor. The solve then overwrites the right-hand side
// with the solution, while rcond passes the 1-norm of A on to condition and returns a new scalar.
// The pivots belong to a unique_ptr whose deleter calls free, so an early return releases them.
struct freer {
    void operator()(void *p) const { free(p); }
};
using owned_pivots = std::unique_ptr<int32_t, freer>;

// At least one item is requested, so a null result means that memory ran out and not that the
// count was 0. This matters for rcond, which goes on with a 0 x 0 matrix.
int32_t *new_pivots(int64_t count)
{
    return static_cast<int32_t *>(velm_malloc((count > 0 ? count : 1) * 4, "pivots"));
}

// A view of B's own array, not a copy: what the solver writes there is the result. A vector of
// length 5 gives count 1 and ld 5, a dense 5 x 2 matrix count 2 and ld 5.
struct right_hand_side {
    void *values;
    int32_t count, ld;
};

// B as LAPACK's right-hand side array; false (after the message the case
// has) when it does not fit A.
bool right_hand_side_of(const velm_object *A, velm_object *B, right_hand_side *rhs)
{
    if (B->kind == VELM_KIND_COLUMN_VECTOR) {
        if (B->u.vector.length != cols_of(A)) {
            velm::report_from("bandstore", "matrix-vector size mismatch");
            return false;
        }
        *rhs = {B->u.vector.data, 1, B->u.vector.length};
        return true;
    }
    if (B->kind == VELM_KIND_MATRIX) {
        // A matrix in another format is turned down without a message, since its storage could not
        // be read as a dense record.
        if (B->format_id != velm_find_format_id(VELM_DENSE_FORMAT_NAME)) return false;
        if (rows_of(B) != cols_of(A)) {
            velm::report_from("bandstore", "matrix-matrix size mismatch");
            return false;
        }
        *rhs = {static_cast<dense_storage *>(B->u.matrix.storage)->values, cols_of(B), rows_of(B)};
        return true;
    }
    trap(op_unit, __LINE__);
    return false;
}

// The 1-norm of A's band: the largest column sum of absolute values (moduli
// of complex elements), formed in the matrix's real precision.
template <class T> double one_norm(const velm_object *A)
{
    using real = decltype(std::abs(T{}));
    // For the rows (1, -4) and (2, 3) the column sums are 3 and 7, so the norm is 7. Only band
    // rows are visited, because padding slots hold no elements. A matrix without columns gives 0.
    const band_storage *band = record_of(A);
    const T *values = static_cast<const T *>(band->values);
    real norm = 0;
    for (int64_t j = 0; j < cols_of(A); ++j) {
        const span rows = band_rows_of_column(j, rows_of(A), band);
        real sum = 0;
        for (int64_t i = rows.first; i <= rows.last; ++i) {
            const T &a = values[band_offset(i, j, band)];
            if constexpr (velm_elements::is_complex_v<T>)
                sum += std::sqrt(a.real() * a.real() + a.imag() * a.imag());
            else
                sum += std::fabs(a);
        }
        if (sum > norm) norm = sum;
    }
    return norm;
}

// The default case takes whatever is left as double complex, so the caller must have ruled out
// other precisions first; rcond does so before calling.
double one_norm_of(const velm_object *A)
{
    switch (A->precision) {
    case VELM_PREC_FLOAT: return one_norm<float>(A);
    case VELM_PREC_DOUBLE: return one_norm<double>(A);
    case VELM_PREC_COMPLEX: return one_norm<std::complex<float>>(A);
    default: return one_norm<std::complex<double>>(A);
    }
}

// Complex elements made of floats count as single; rcond uses this to choose between a float and a
// double result.
bool single_precision(int precision)
{
    return precision == VELM_PREC_FLOAT || precision == VELM_PREC_COMPLEX;
}

} // namespace

extern "C" VELM_EXPORT int velm_band_general_band_lu_solve(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    velm_object *B = argv[1].object;
    printf("velm_band_general_band_lu_solve(0x%lx, 0x%lx)\n", address(A), address(B));
    if (A->kind != VELM_KIND_MATRIX || A->format_id != velm_find_format_id(VELM_BAND_FORMAT_NAME))
        return -1;
    right_hand_side rhs;
    if (!right_hand_side_of(A, B, &rhs)) return -1;
    // ?gbtrs solves square systems; its pivots would run past min(rows, cols).
    if (rows_of(A) != cols_of(A)) {
        velm::report_from("bandstore", "lu_solve: not a square matrix");
        return -1;
    }
    // The letter names the LAPACK routine in the messages, such as dgbtrf for double, and a zero
    // letter marks a precision without one.
    const char letter = routine_letter(A->precision);
    if (!letter) {
        trap(op_unit, __LINE__);
        return -1;
    }
    const int32_t n = cols_of(A);
    // With no unknowns or no right-hand sides B already is the answer, and LAPACK is not called.
    if (n == 0 || rhs.count == 0) return 0;
    const band_storage *band = record_of(A);
    owned_pivots pivots(new_pivots(n));
    factor_copy copy;
    if (!pivots || !make_factor_copy(A, copy)) return -1;
    int32_t info = factor(A->precision, n, n, band, copy, pivots.get());
    // A positive info from ?gbtrf means an exactly zero pivot: the matrix is singular and cannot
    // be used to solve, so B is left as it was.
    if (info != 0) {
        velm::report_from("bandstore", "%cgbtrf() failed (info = %d)", letter, info);
        return -1;
    }
    info = solve_factored(A->precision, n, band, rhs.count, copy, pivots.get(), rhs.values, rhs.ld);
    copy.release();
    if (info != 0) {
        velm::report_from("bandstore", "%cgbtrs() failed (info = %d)", letter, info);
        return -1;
    }
    return 0;
}

extern "C" VELM_EXPORT int velm_band_func_rcond(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_band_func_rcond(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    const char *format = velm_find_format_name(A->format_id);
    if (!format || strcmp(format, VELM_BAND_FORMAT_NAME) != 0) {
        velm::report_from("bandstore", "not in %s format", VELM_BAND_FORMAT_NAME);
        return -1;
    }
    if (rows_of(A) != cols_of(A)) {
        velm::report_from("bandstore", "rcond: not a square matrix");
        return -1;
    }
    // Integers are tested apart from the letter check below so that the user gets a message
    // instead of a trap line.
    if (A->precision == VELM_PREC_INT || A->precision == VELM_PREC_LONG) {
        velm::report_from("bandstore", "rcond: integer matrix is not supported");
        return -1;
    }
    if (!routine_letter(A->precision)) {
        trap(op_unit, __LINE__);
        return -1;
    }
    const int32_t n = rows_of(A);
    const band_storage *band = record_of(A);
    factor_copy copy;
    if (!make_factor_copy(A, copy)) return -1;
    // The condition estimate needs the norm of the matrix before factoring. It is taken from A's
    // own record, which the factorisation of the copy does not touch.
    const double anorm = one_norm_of(A);
    if (single_precision(A->precision))
        printf("bandstore: rcond: anorm = %e\n", anorm);
    else
        printf("bandstore: rcond: anorm = %le\n", anorm);
    owned_pivots pivots(new_pivots(n));
    if (!pivots) {
        velm::print_raw("bandstore: rcond: out of memory (ipiv)");
        return -1;
    }
    if (factor(A->precision, n, n, band, copy, pivots.get()) != 0) return -1;
    double rcond = 0;
    if (condition(A->precision, n, band, copy, pivots.get(), anorm, &rcond) != 0) return -1;
    velm_object *result = single_precision(A->precision) ? velm_object_new_float((float)rcond)
                                                         : velm_object_new_double(rcond);
    if (!result) return -1;
    argv[1].object = result;
    return 0;
}
