// Entry-by-entry operators on two compressed-row matrices of one shape (sum,
// difference, element-wise product and quotient) and the sum of a
// compressed-row and a dense matrix. Rows are paired by walking both in
// stored order: equal columns form a pair, the smaller column is unpaired.
#include <cstring>
#include <vector>

#include "rowsparse_op.h"

using namespace rowsparse;

namespace {

struct row_span {
    int32_t begin, end;
};

row_span row_of(const crs_record *r, int32_t i)
{
    return {r->row_ptr[i], r->row_ptr[i + 1]};
}

// Calls pair(ka, kb), only_a(ka) and only_b(kb) in merge order.
template <class Pair, class OnlyA, class OnlyB>
void walk_pairs(const crs_record *a, const crs_record *b, int32_t i, Pair pair, OnlyA only_a,
                OnlyB only_b)
{
    row_span ra = row_of(a, i), rb = row_of(b, i);
    int32_t ka = ra.begin, kb = rb.begin;
    while (ka < ra.end && kb < rb.end) {
        const int32_t ca = a->col_idx[ka], cb = b->col_idx[kb];
        if (ca == cb)
            pair(ka++, kb++);
        else if (ca < cb)
            only_a(ka++);
        else
            only_b(kb++);
    }
    while (ka < ra.end) only_a(ka++);
    while (kb < rb.end) only_b(kb++);
}

// The result record's row pointers from a per-row count; null when the
// total does not fit.
crs_record *record_from_counts(int precision, int32_t rows, const crs_record *a,
                               const crs_record *b, bool keep_a, bool keep_b)
{
    std::vector<int32_t> row_ptr((size_t)rows + 1, 0);
    int64_t total = 0;
    for (int32_t i = 0; i < rows; ++i) {
        walk_pairs(
            a, b, i, [&](int32_t, int32_t) { ++total; }, [&](int32_t) { total += keep_a; },
            [&](int32_t) { total += keep_b; });
        if (total > INT32_MAX) {
            velm::report_from("rowsparse_op", "more than 2147483647 entries");
            return nullptr;
        }
        row_ptr[i + 1] = (int32_t)total;
    }
    crs_record *record = velm_crs_allocate(precision, rows, (int32_t)total);
    if (record) memcpy(record->row_ptr, row_ptr.data(), row_ptr.size() * sizeof(int32_t));
    return record;
}

// Fills a record sized by record_from_counts: pairs through combine, the
// unpaired entries of A and B through from_a and from_b (when kept).
template <class T, class Combine, class FromA, class FromB>
void fill_merged(crs_record *out, int32_t rows, const crs_record *a, const crs_record *b,
                 Combine combine, FromA from_a, FromB from_b, bool keep_a, bool keep_b)
{
    const T *av = values_of<T>(a), *bv = values_of<T>(b);
    T *ov = values_of<T>(out);
    int32_t n = 0;
    for (int32_t i = 0; i < rows; ++i)
        walk_pairs(
            a, b, i,
            [&](int32_t ka, int32_t kb) {
                out->col_idx[n] = a->col_idx[ka];
                ov[n++] = combine(av[ka], bv[kb]);
            },
            [&](int32_t ka) {
                if (!keep_a) return;
                out->col_idx[n] = a->col_idx[ka];
                ov[n++] = from_a(av[ka]);
            },
            [&](int32_t kb) {
                if (!keep_b) return;
                out->col_idx[n] = b->col_idx[kb];
                ov[n++] = from_b(bv[kb]);
            });
}

int64_t count_pairs(const crs_record *a, const crs_record *b, int32_t rows)
{
    int64_t pairs = 0;
    for (int32_t i = 0; i < rows; ++i)
        walk_pairs(
            a, b, i, [&](int32_t, int32_t) { ++pairs; }, [](int32_t) {}, [](int32_t) {});
    return pairs;
}

// Sum (subtract false) or difference of A and B into a new sorted matrix.
velm_object *sum_or_difference(const velm_object *A, const velm_object *B, bool subtract)
{
    const crs_record *a = record_of(A), *b = record_of(B);
    const int32_t rows = rows_of(A);
    crs_record *out = record_from_counts(A->precision, rows, a, b, true, true);
    if (!out) return nullptr;
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto same = [](T v) { return v; };
        if (subtract)
            fill_merged<T>(
                out, rows, a, b, [](T x, T y) { return minus(x, y); }, same,
                [](T y) { return negated(y); }, true, true);
        else
            fill_merged<T>(
                out, rows, a, b, [](T x, T y) { return plus(x, y); }, same, same, true, true);
        return 0;
    });
    velm_object *C = new_crs_matrix(A->precision, A->format_id, rows, cols_of(A), out);
    if (C) velm_crs_sort(C);
    return C;
}

// First pass of the quotient: a zero divisor or an entry of A without a
// divisor anywhere is a division by zero; otherwise an integer quotient that
// does not fit its type is an overflow.
template <class T>
const char *quotient_fault(const crs_record *a, const crs_record *b, int32_t rows)
{
    const T *av = values_of<T>(a), *bv = values_of<T>(b);
    bool zero_divisor = false, overflow = false;
    for (int32_t i = 0; i < rows && !zero_divisor; ++i)
        walk_pairs(
            a, b, i,
            [&](int32_t ka, int32_t kb) {
                if (is_zero_divisor(bv[kb]))
                    zero_divisor = true;
                else if (overflows_quotient(av[ka], bv[kb]))
                    overflow = true;
            },
            [&](int32_t) { zero_divisor = true; }, [](int32_t) {});
    return zero_divisor ? "division by zero" : overflow ? "integer overflow" : nullptr;
}

int store_result(module_arg *argv, velm_object *C)
{
    if (!C) return -1;
    argv[2].object = C;
    return 0;
}

// An entry-by-entry product or quotient: only paired entries are kept, each
// through combine(a, b).
template <class Combine>
int store_paired(module_arg *argv, const velm_object *A, const velm_object *B, Combine combine)
{
    const crs_record *a = record_of(A), *b = record_of(B);
    const int32_t rows = rows_of(A);
    crs_record *out = guarded("rowsparse_op", static_cast<crs_record *>(nullptr), [&] {
        return record_from_counts(A->precision, rows, a, b, false, false);
    });
    if (!out) return -1;
    for_precision(A->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        auto none = [](T v) { return v; };
        fill_merged<T>(out, rows, a, b, combine, none, none, false, false);
        return 0;
    });
    return store_result(argv, new_crs_matrix(A->precision, A->format_id, rows, cols_of(A), out));
}

} // namespace

extern "C" VELM_EXPORT int velm_crs_add_matrix_matrix(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *B = argv[1].object;
    printf("velm_crs_add_matrix_matrix(0x%lx, 0x%lx)\n", address(A), address(B));
    printf("velm_crs_add_matrix_matrix: flop = %ld\n",
           (long)count_pairs(record_of(A), record_of(B), rows_of(A)));
    return store_result(argv,
                        guarded("velm_crs_add_matrix_matrix", static_cast<velm_object *>(nullptr),
                                [&] { return sum_or_difference(A, B, false); }));
}

extern "C" VELM_EXPORT int velm_crs_sub_matrix_matrix(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *B = argv[1].object;
    printf("velm_crs_sub_matrix_matrix(0x%lx, 0x%lx)\n", address(A), address(B));
    printf("velm_crs_sub_matrix_matrix: flop = %d\n", record_of(B)->nnz);
    return store_result(argv,
                        guarded("velm_crs_sub_matrix_matrix", static_cast<velm_object *>(nullptr),
                                [&] { return sum_or_difference(A, B, true); }));
}

extern "C" VELM_EXPORT int velm_crs_mul_matrix_elementwise(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *B = argv[1].object;
    printf("velm_crs_mul_matrix_elementwise(0x%lx, 0x%lx)\n", address(A), address(B));
    return store_paired(argv, A, B, [](auto x, auto y) { return times(y, x); });
}

extern "C" VELM_EXPORT int velm_crs_div_matrix_elementwise(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *B = argv[1].object;
    printf("velm_crs_div_matrix_elementwise(0x%lx, 0x%lx)\n", address(A), address(B));
    const crs_record *a = record_of(A), *b = record_of(B);
    const int32_t rows = rows_of(A);
    const char *fault =
        for_precision(A->precision, __LINE__, static_cast<const char *>(nullptr), [&](auto tag) {
            return quotient_fault<typename decltype(tag)::type>(a, b, rows);
        });
    if (fault) {
        velm::report_from("velm_crs_div_matrix_elementwise", "%s", fault);
        return -1;
    }
    return store_paired(argv, A, B, [](auto x, auto y) { return quotient(x, y); });
}

extern "C" VELM_EXPORT int velm_crs_add_dense_matrix(int, module_arg *argv)
{
    velm_object *left = argv[0].object, *right = argv[1].object;
    printf("velm_crs_add_dense_matrix(0x%lx, 0x%lx)\n", address(left), address(right));
    const int dense_id = velm_find_format_id(VELM_DENSE_FORMAT_NAME);
    const bool dense_left = left->format_id == dense_id;
    velm_object *D = dense_left ? left : right;
    const velm_object *C = dense_left ? right : left;
    // A row registered before the dense format matches every format: only
    // a dense and a compressed-row operand are what this sum can read.
    if (dense_id < 0 || D->kind != VELM_KIND_MATRIX || D->format_id != dense_id ||
        !is_crs_matrix(C))
        return -1;
    const crs_record *c = record_of(C);
    void *elements = static_cast<dense_storage *>(D->u.matrix.storage)->values;
    const int64_t rows = rows_of(D);
    for_precision(D->precision, __LINE__, 0, [&](auto tag) {
        using T = typename decltype(tag)::type;
        T *d = static_cast<T *>(elements);
        const T *cv = values_of<T>(c);
        for (int32_t i = 0; i < rows_of(C); ++i)
            for (int32_t k = c->row_ptr[i]; k < c->row_ptr[i + 1]; ++k) {
                T &slot = d[i + rows * c->col_idx[k]];
                slot = plus(slot, cv[k]);
            }
        return 0;
    });
    return 0;
}
