// The function rcond: the reciprocal condition number in the 1-norm, from
// an LU factorisation of a work copy and LAPACK's ?gecon estimate.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

#include "densekit.h"
#include "lapack_types.h"
#include "velm/crs_record.h"
#include "velm_elements/element_types.h"

namespace densekit {

namespace {

// Gives the modulus of a complex element and the absolute value of a real one, in the real type,
// so column sums of complex float stay float. The choice must be made at compile time, because
// float and double have no real() or imag().
template <class T> typename lapack<T>::real magnitude(const T &x)
{
    if constexpr (velm_elements::is_complex_v<T>)
        return std::sqrt(x.real() * x.real() + x.imag() * x.imag());
    else
        return std::fabs(x);
}

// Only labels the out-of-memory message in rcond_of. The last branch stands for complex double,
// the one type left of the four that with_lapack_type hands out.
template <class T> const char *copy_name()
{
    if constexpr (std::is_same_v<T, float>)
        return "v.s";
    else if constexpr (std::is_same_v<T, double>)
        return "v.d";
    else if constexpr (std::is_same_v<T, std::complex<float>>)
        return "v.c";
    else
        return "v.z";
}

// The n x n copy and the 1-norm of a dense matrix: its largest column sum.
template <class T> work_array<T> dense_copy(const velm_object *a, typename lapack<T>::real *anorm)
{
    using R = typename lapack<T>::real;
    // Held in 64 bits so that n * n and i + n * j cannot wrap: 50000 rows give 2,500,000,000
    // elements, more than an int32_t holds.
    const int64_t n = a->u.matrix.rows;
    work_array<T> copy = allocate_work<T>(n * n, "densekit: rcond work copy");
    if (!copy) return copy;
    const T *values = static_cast<const T *>(dense_values(a));
    std::memcpy(static_cast<void *>(copy.get()), values, sizeof(T) * (size_t)(n * n));
    R largest = 0;
    // For columns (1, -3) and (2, 1) the sums are 4 and 3, so the norm is 4.
    for (int64_t j = 0; j < n; ++j) {
        R sum = 0;
        for (int64_t i = 0; i < n; ++i) sum += magnitude(values[i + n * j]);
        largest = std::max(largest, sum);
    }
    *anorm = largest;
    return copy;
}

// The n x n copy of a compressed-row matrix (of repeated entries the later
// one stays) and the largest column sum over every stored entry (repeats
// counted).
template <class T> work_array<T> crs_copy(const velm_object *a, typename lapack<T>::real *anorm)
{
    using R = typename lapack<T>::real;
    const int32_t n = a->u.matrix.rows;
    // Past this check n * n is at most INT32_MAX, so n is at most 46340.
    if (!dense_copy_fits(n, "densekit: rcond")) return nullptr;
    // The copy has to start zeroed, since positions the matrix does not store are never written
    // below.
    work_array<T> copy(
        static_cast<T *>(velm_calloc((int64_t)n * n, sizeof(T), "densekit: rcond work copy")));
    if (!copy) return copy;
    // The rows are walked one after another, so a column's sum is complete only at the end; every
    // column needs its own running total, starting at zero.
    work_array<R> sums(static_cast<R *>(velm_calloc(n, sizeof(R), "densekit: rcond column sums")));
    if (!sums) return nullptr;
    const auto *crs = static_cast<const crs_record *>(a->u.matrix.storage);
    const auto *entries = static_cast<const T *>(crs->values);
    for (int64_t i = 0; i < n; ++i)
        for (int64_t k = crs->row_ptr[i]; k < crs->row_ptr[i + 1]; ++k) {
            const int64_t col = crs->col_idx[k];
            // Row-wise storage turns into column-major here: with n = 3, an entry in row 2, column
            // 1 lands at index 2 + 3 * 1 = 5.
            copy[i + n * col] = entries[k];
            sums[col] += magnitude(entries[k]);
        }
    R largest = 0;
    for (int64_t j = 0; j < n; ++j) largest = std::max(largest, sums[j]);
    *anorm = largest;
    return copy;
}

template <class T> int rcond_of(const velm_object *a, module_arg *result)
{
    using R = typename lapack<T>::real;
    constexpr bool complex = velm_elements::is_complex_v<T>;
    const int32_t n = a->u.matrix.rows;
    R anorm = 0;
    // The norm has to come from A itself, so it is taken while copying, before getrf overwrites
    // the copy with its factors. Anything that is not dense is read as compressed-row;
    // densekit_func_rcond admits no other format.
    work_array<T> copy =
        has_format(a, VELM_DENSE_FORMAT_NAME) ? dense_copy<T>(a, &anorm) : crs_copy<T>(a, &anorm);
    if (!copy) {
        velm::print_raw("densekit: rcond: out of memory (%s)", copy_name<T>());
        return -1;
    }
    printf("densekit: rcond: anorm = %e\n", (double)anorm);

    int32_t info = 0;
    {
        // The pivots live only in this block: gecon works from the factors alone, so they are gone
        // before the workspace is requested.
        work_array<int32_t> pivots = allocate_work<int32_t>(n, "densekit: rcond pivots");
        if (!pivots) {
            velm::print_raw("densekit: rcond: out of memory (ipiv)");
            return -1;
        }
        lapack<T>::getrf(n, copy.get(), pivots.get(), &info);
    }
    // A positive info means an exactly zero pivot, so a matrix found singular here ends in failure
    // and yields no scalar.
    if (info != 0) return -1;
    // Real precisions: 4n reals and n int32; complex: 2n complex values and
    // 2n reals.
    work_array<T> work =
        allocate_work<T>(complex ? 2 * (int64_t)n : 4 * (int64_t)n, "densekit: rcond workspace");
    // Typed as char because the element type differs: int32_t for real matrices, R for complex
    // ones. The lapack<T>::gecon wrappers cast it back.
    work_array<char> second(static_cast<char *>(
        complex ? velm_calloc(2 * (int64_t)n, sizeof(R), "densekit: rcond workspace")
                : velm_calloc(n, sizeof(int32_t), "densekit: rcond workspace")));
    if (!work || !second) return -1;
    R rcond = 0;
    // The result estimates 1 / (norm of A * norm of its inverse). For diag(4, 1) the norms are 4
    // and 1, giving 0.25.
    lapack<T>::gecon(n, copy.get(), anorm, &rcond, work.get(), second.get(), &info);
    if (info != 0) return -1;
    // The scalar has the real precision, so a complex float matrix yields a float.
    velm_object *scalar = std::is_same_v<R, float> ? velm_object_new_float((float)rcond)
                                                   : velm_object_new_double((double)rcond);
    if (!scalar) return -1;
    result->object = scalar;
    return 0;
}

} // namespace

} // namespace densekit

using namespace densekit;

int densekit_func_rcond(int argc, module_arg *argv)
{
    if (argc < 1) return -1;
    const velm_object *a = argv[0].object;
    printf("densekit_func_rcond(0x%lx)\n", address(a));
    if (!a || a->kind != VELM_KIND_MATRIX) return -1;
    // Must precede the dispatch, because rcond_of tells only dense from not dense and would read
    // any other storage as a crs_record.
    if (!has_format(a, VELM_DENSE_FORMAT_NAME) && !has_format(a, VELM_CRS_FORMAT_NAME)) {
        velm::report_from("densekit", "rcond: neigher in dense nor in CRS");
        return -1;
    }
    if (a->u.matrix.rows != a->u.matrix.cols) {
        velm::report_from("densekit", "rcond: not a square matrix");
        return -1;
    }
    if (a->precision == VELM_PREC_INT || a->precision == VELM_PREC_LONG) {
        velm::report_from("densekit", "rcond: integer matrix is not supported");
        return -1;
    }
    // LAPACK refuses leading dimensions below 1.
    if (a->u.matrix.rows == 0) {
        velm::report_from("densekit", "rcond: empty matrix");
        return -1;
    }
    // The result slot is the one right after the arguments, so argv must have room for argc + 1
    // entries. It is written only on success.
    return with_lapack_type(a->precision, -1, [&](auto tag) {
        return rcond_of<typename decltype(tag)::type>(a, &argv[argc]);
    });
}
