// The procedure svd: A = U S V^H for a dense matrix through LAPACK's ?gesvd,
// with U, S and V handed out as new dense matrices.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

#include "densekit.h"
#include "lapack_types.h"
#include "velm/dense_alloc.h"
#include "velm_elements/element_types.h"

namespace densekit {

namespace {

// Precision code of an element type of the four LAPACK precisions.
template <class T> constexpr int precision_of()
{
    // The inverse of with_lapack_type's mapping. svd_of also calls it with the real type, to give
    // S its precision.
    if constexpr (std::is_same_v<T, float>)
        return VELM_PREC_FLOAT;
    else if constexpr (std::is_same_v<T, double>)
        return VELM_PREC_DOUBLE;
    else if constexpr (std::is_same_v<T, std::complex<float>>)
        return VELM_PREC_COMPLEX;
    else
        return VELM_PREC_DOUBLE_COMPLEX;
}

// The precision svd computes in: int goes to float, long to double.
int computing_precision(int precision)
{
    // Codes other than int and long pass through unchanged; an unknown one then meets the -1
    // fallback of with_lapack_type.
    switch (precision) {
    case VELM_PREC_INT: return VELM_PREC_FLOAT;
    case VELM_PREC_LONG: return VELM_PREC_DOUBLE;
    default: return precision;
    }
}

// A rows x cols matrix in A's format with a fresh dense record.
object_ptr new_result(int precision, int format_id, int32_t rows, int32_t cols)
{
    object_ptr m(velm_object_new_matrix(precision, format_id, rows, cols));
    if (!m) return m;
    // The new elements are not initialised, so svd_of has to fill all of them: gesvd writes U and
    // VT, and S is cleared by hand.
    m->u.matrix.storage = velm_dense_allocate(precision, rows, cols);
    if (!m->u.matrix.storage) return nullptr;
    return m;
}

// A's elements in the computing precision.
template <class T> work_array<T> work_copy(const velm_object *a)
{
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    const int64_t count = (int64_t)a->u.matrix.rows * a->u.matrix.cols;
    work_array<T> copy = allocate_work<T>(count, "densekit: svd work copy");
    if (!copy) return copy;
    const void *values = dense_values(a);
    // A copy is needed even when the precisions agree, because gesvd destroys its input and A must
    // stay intact.
    if (a->precision == precision_of<T>())
        std::memcpy(static_cast<void *>(copy.get()), values, sizeof(T) * (size_t)count);
    else
        velm_elements::with_element_type(a->precision, 0, [&](auto tag) {
            using S = typename decltype(tag)::type;
            // The dispatcher instantiates this body for complex element types too, where the cast
            // to a real T would not compile. At run time only int and long get here, since
            // computing_precision keeps every other code. Rounding applies: the int 16777217
            // becomes 16777216 as a float.
            if constexpr (!velm_elements::is_complex_v<S> && !velm_elements::is_complex_v<T>) {
                const S *from = static_cast<const S *>(values);
                for (int64_t k = 0; k < count; ++k) copy[k] = (T)from[k];
            }
            return 0;
        });
    return copy;
}

// V = VT^H in place: VT is square (n x n).
template <class T> void conjugate_transpose_in_place(T *v, int64_t n)
{
    auto flip = [](T x) {
        if constexpr (velm_elements::is_complex_v<T>)
            return std::conj(x);
        else
            return x;
    };
    constexpr int64_t block = 32;
    // Works in 32 x 32 tiles, so that the two mirrored elements of a swap stay within small
    // regions of memory. Only tiles on or below the diagonal are visited, and i starts past j, so
    // each pair is swapped exactly once; a second swap would undo the first. With n = 40 the tiles
    // (ib, jb) are (0, 0), (32, 0) and (32, 32).
    for (int64_t jb = 0; jb < n; jb += block)
        for (int64_t ib = jb; ib < n; ib += block)
            for (int64_t j = jb; j < std::min(jb + block, n); ++j)
                for (int64_t i = std::max(ib, j + 1); i < std::min(ib + block, n); ++i) {
                    // With n = 3, j = 0 and i = 2 this exchanges v[6] and v[2].
                    const T upper = v[j + n * i];
                    v[j + n * i] = flip(v[i + n * j]);
                    v[i + n * j] = flip(upper);
                }
    // The swaps skip the diagonal, which still needs conjugating when the elements are complex.
    if constexpr (velm_elements::is_complex_v<T>)
        for (int64_t k = 0; k < n; ++k) v[k + n * k] = std::conj(v[k + n * k]);
}

template <class T> int svd_of(const velm_object *a, module_arg *argv)
{
    using R = typename lapack<T>::real;
    constexpr bool complex = velm_elements::is_complex_v<T>;
    const int32_t m = a->u.matrix.rows, n = a->u.matrix.cols;
    const int64_t small = std::min(m, n), large = std::max(m, n);

    object_ptr u = new_result(precision_of<T>(), a->format_id, m, m);
    // Singular values are real, so S takes the real precision even for complex A. Each allocation
    // depends on the one before, so testing v alone covers all three.
    object_ptr s = u ? new_result(precision_of<R>(), a->format_id, m, n) : nullptr;
    object_ptr v = s ? new_result(precision_of<T>(), a->format_id, n, n) : nullptr;
    if (!v) return -1;

    work_array<T> copy = work_copy<T>(a);
    if (!copy) {
        velm::print_raw("densekit: svd: out of memory (a)");
        return -1;
    }
    work_array<R> sv = allocate_work<R>(small, "densekit: svd singular values");
    if (!sv) {
        velm::print_raw("densekit: svd: out of memory (sv)");
        return -1;
    }
    // Stays empty for real types, whose gesvd wrapper ignores the argument.
    work_array<R> rwork;
    if constexpr (complex) {
        rwork = allocate_work<R>(5 * small, "densekit: svd rwork");
        if (!rwork) {
            velm::print_raw("densekit: svd: out of memory (rwork)");
            return -1;
        }
    }
    // VT is written straight into V's array and turned into V there.
    T *u_values = static_cast<T *>(dense_values(u.get()));
    T *v_values = static_cast<T *>(dense_values(v.get()));

    // The workspace LAPACK asks for, at least the documented minimum.
    int64_t lwork = complex ? 2 * small + large : std::max(5 * small, 3 * small + large);
    T query{};
    int32_t info = 0;
    // A length of -1 makes this a size query: LAPACK puts the best workspace length in query and
    // leaves the matrices alone.
    lapack<T>::gesvd(m, n, copy.get(), sv.get(), u_values, v_values, &query, -1, rwork.get(),
                     &info);
    // The length comes back as a floating-point value, hence the rounding up. For a real 10 x 4
    // matrix the minimum is max(20, 22) = 22, and a larger answer replaces it.
    if (info == 0) lwork = std::max<int64_t>(lwork, (int64_t)std::ceil((double)std::real(query)));
    // LAPACK takes the length as an int32_t, so a larger one counts as a failed allocation.
    work_array<T> work =
        lwork <= INT32_MAX ? allocate_work<T>(lwork, "densekit: svd workspace") : nullptr;
    if (!work) {
        velm::print_raw("densekit: svd: out of memory (work)");
        return -1;
    }
    lapack<T>::gesvd(m, n, copy.get(), sv.get(), u_values, v_values, work.get(), (int32_t)lwork,
                     rwork.get(), &info);
    // Covers a positive info too, when the iteration did not converge. The results are still owned
    // by u, s and v here, so nothing reaches the caller.
    if (info != 0) return -1;

    R *s_values = static_cast<R *>(dense_values(s.get()));
    std::memset(static_cast<void *>(s_values), 0, sizeof(R) * (size_t)((int64_t)m * n));
    // The diagonal of a column-major m x n matrix: with m = 3, the value for k = 1 goes to index
    // 4.
    for (int64_t k = 0; k < small; ++k) s_values[k + m * k] = sv[k];
    conjugate_transpose_in_place(v_values, n);

    // Ownership passes to the argument slots only after the last step that can fail, so U, S and V
    // are set together or not at all.
    argv[1].object = u.release();
    argv[2].object = s.release();
    argv[3].object = v.release();
    return 0;
}

} // namespace

} // namespace densekit

using namespace densekit;

int densekit_proc_svd(int argc, module_arg *argv)
{
    // A and the three output slots.
    if (argc < 4) return -1;
    const velm_object *a = argv[0].object;
    printf("densekit_proc_svd(0x%lx, U, S, V)\n", address(a));
    if (!a || a->kind != VELM_KIND_MATRIX) return -1;
    if (!has_format(a, VELM_DENSE_FORMAT_NAME)) {
        velm::report_from("densekit", "svd: not a dense matrix");
        return -1;
    }
    // LAPACK refuses leading dimensions below 1.
    if (a->u.matrix.rows == 0 || a->u.matrix.cols == 0) {
        velm::report_from("densekit", "svd: empty matrix");
        return -1;
    }
    // Chooses the type to compute in, not the stored one; work_copy converts the elements when the
    // two differ.
    const int precision = computing_precision(a->precision);
    return with_lapack_type(
        precision, -1, [&](auto tag) { return svd_of<typename decltype(tag)::type>(a, argv); });
}
