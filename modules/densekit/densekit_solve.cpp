// The solve operator, the solve procedure and the division of a row vector
// by a matrix: LU with partial pivoting on a dense work copy of A.
#include <cstdio>
#include <cstring>

#include "densekit.h"
#include "lapack_types.h"
#include "velm/crs_record.h"

namespace densekit {

namespace {

// W = A for a dense matrix, through the dense format's copy.
velm_object *dense_work_copy(const velm_object *a)
{
    const int64_t n = a->u.matrix.rows;
    if (!velm_memory_admit(n * n * velm_element_size(a->precision), "densekit: work copy"))
        return nullptr;
    return velm_object_duplicate(a, 1);
}

// A zeroed dense n x n matrix from the dense format's new operation that
// receives every stored entry of A, row by row (of repeated entries the
// later one stays).
template <class T> velm_object *crs_work_copy(const velm_object *a)
{
    const int32_t n = a->u.matrix.rows;
    if (!dense_copy_fits(n, "densekit") ||
        !velm_memory_admit((int64_t)n * n * (int64_t)sizeof(T), "densekit: work copy"))
        return nullptr;
    const int dense_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    const format_proc_table *table = velm_find_format_proc_table(dense_id);
    if (dense_id < 0 || !table) return nullptr;
    if (!table->proc_new) {
        velm::print_raw("densekit: proc_new() not defined");
        return nullptr;
    }
    object_ptr w(velm_object_new_matrix(a->precision, dense_id, n, n));
    if (!w) return nullptr;
    if (table->proc_new(w.get()) < 0) {
        velm::print_raw("densekit: proc_new() failed");
        return nullptr;
    }
    const auto *crs = static_cast<const crs_record *>(a->u.matrix.storage);
    const auto *entries = static_cast<const T *>(crs->values);
    T *values = static_cast<T *>(dense_values(w.get()));
    for (int64_t i = 0; i < n; ++i)
        for (int64_t k = crs->row_ptr[i]; k < crs->row_ptr[i + 1]; ++k)
            values[i + n * (int64_t)crs->col_idx[k]] = entries[k];
    return w.release();
}

template <class T> int lu_solve(const velm_object *a, velm_object *b)
{
    const int32_t n = a->u.matrix.rows;
    object_ptr w(has_format(a, VELM_DENSE_FORMAT_NAME) ? dense_work_copy(a) : crs_work_copy<T>(a));
    if (!w) return -1;
    work_array<int32_t> pivots = allocate_work<int32_t>(n, "densekit: pivots");
    if (!pivots) {
        velm::print_raw("densekit: out of memory (ipiv)");
        return -1;
    }
    T *lu = static_cast<T *>(dense_values(w.get()));
    int32_t info = 0;
    lapack<T>::getrf(n, lu, pivots.get(), &info);
    if (info == 0) lapack<T>::getrs(n, lu, pivots.get(), static_cast<T *>(b->u.vector.data), &info);
    return info == 0 ? 0 : -1;
}

} // namespace

bool dense_copy_fits(int32_t n, const char *who)
{
    if ((int64_t)n * n <= INT32_MAX) return true;
    velm::report_from(who, "%d x %d compressed-row matrix too large for a dense work copy", n, n);
    return false;
}

int solve_1(velm_object *a, velm_object *b)
{
    printf("densekit: solve_1(0x%lx, 0x%lx)\n", address(a), address(b));
    // The procedure passes its arguments as they are: neither kinds nor
    // precisions are unified on that path.
    if (!a || a->kind != VELM_KIND_MATRIX || !is_vector(b)) {
        velm::report_from("densekit", "solve: a matrix and a vector expected");
        return -1;
    }
    if (a->precision != b->precision) {
        velm::report_from("densekit", "solve: matrix and vector of different precisions");
        return -1;
    }
    if (a->u.matrix.rows != a->u.matrix.cols) {
        velm::report_from("densekit", "not a square matrix");
        return -1;
    }
    if (a->u.matrix.rows != b->u.vector.length) {
        velm::report_from("densekit", "matrix-vector size mismatch");
        return -1;
    }
    if (!has_format(a, VELM_DENSE_FORMAT_NAME) && !has_format(a, VELM_CRS_FORMAT_NAME)) return -1;
    if (a->precision == VELM_PREC_INT || a->precision == VELM_PREC_LONG) {
        velm::trap(unit, __LINE__);
        return -1;
    }
    // An empty system has the empty solution; LAPACK refuses leading
    // dimensions below 1.
    if (a->u.matrix.rows == 0) return 0;
    return with_lapack_type(a->precision, -1,
                            [&](auto tag) { return lu_solve<typename decltype(tag)::type>(a, b); });
}

} // namespace densekit

using namespace densekit;

int densekit_solve(int argc, module_arg *argv)
{
    if (argc < 2) return -1;
    return solve_1(argv[0].object, argv[1].object);
}

// x / A is the solution y of A y = x (A itself, not its transpose).
int densekit_divide(int argc, module_arg *argv)
{
    if (argc < 2) return -1;
    return solve_1(argv[1].object, argv[0].object);
}
