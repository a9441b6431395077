// The function JDS (compressed-row to jagged-diagonal) and the product of a
// JDS matrix with a column vector, with the module's table rows.
#include <algorithm>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

#include "jagdiag_internal.h"
#include "parallel_loops.h"
#include "velm/crs_record.h"
#include "velm_elements/element_arith.h"
#include "velm_elements/element_types.h"

using namespace jagdiag;

namespace {

constexpr const char *unit = "jagdiag_op";

struct freer {
    void operator()(void *p) const { free(p); }
};
template <class T> using owned = std::unique_ptr<T, freer>;

// Sorts the rows by entry count, longest first, keeping rows of equal count
// in row order (a counting sort: linear, and rows that neighbour each other
// in the matrix stay neighbours, which keeps the product's reads of x
// local). Fills perm and the diagonal starts; false after a message when
// the work arrays are refused.
bool order_rows(const crs_record *crs, int32_t rows, jds_storage *record)
{
    const int32_t ndiag = record->ndiag;
    // starts[c]: the first sorted position of the rows with c entries.
    owned<int32_t> starts(static_cast<int32_t *>(velm_calloc((int64_t)ndiag + 1, 4, "JDS")));
    if (!starts) return false;
    int32_t *s = starts.get();
    for (int32_t r = 0; r < rows; ++r) ++s[crs->row_ptr[r + 1] - crs->row_ptr[r]];
    // Diagonal d has as many entries as there are rows with more than d.
    int32_t longer = 0;
    for (int32_t c = ndiag; c >= 0; --c) {
        const int32_t with_c = s[c];
        s[c] = longer;
        longer += with_c;
    }
    record->jd_ptr[0] = 0;
    for (int32_t d = 0; d < ndiag; ++d) record->jd_ptr[d + 1] = record->jd_ptr[d] + s[d];
    for (int32_t r = 0; r < rows; ++r) record->perm[s[crs->row_ptr[r + 1] - crs->row_ptr[r]]++] = r;
    return true;
}

void copy_diagonals(const crs_record *crs, int precision, jds_storage *record)
{
    const size_t size = (size_t)velm_element_size(precision);
    const char *in = static_cast<const char *>(crs->values);
    char *out = static_cast<char *>(record->values);
    for (int32_t d = 0; d < record->ndiag; ++d) {
        const int32_t start = record->jd_ptr[d], length = record->jd_ptr[d + 1] - start;
        for (int32_t q = 0; q < length; ++q) {
            const int32_t k = crs->row_ptr[record->perm[record->blocks[0] + q]] + d;
            record->col_idx[start + q] = crs->col_idx[k];
            memcpy(out + (size_t)(start + q) * size, in + (size_t)k * size, size);
        }
    }
}

// x * a added to s in the matrix precision: for complex values
// (xr ar - xi ai) + (xi ar + xr ai) i, for int and long wrapping.
template <class T> inline T multiply_add(T s, T x, T a)
{
    if constexpr (velm_elements::is_complex_v<T>)
        return T(s.real() + (x.real() * a.real() - x.imag() * a.imag()),
                 s.imag() + (x.imag() * a.real() + x.real() * a.imag()));
    else
        return velm_elements::add(s, velm_elements::multiply(x, a));
}

// Where the sums of a stretch of positions go: added to the block's partial
// sums t, or (when the stretch holds every diagonal of its positions) stored
// straight into y through perm.
template <class T> struct partial_sums {
    T *t;
};
template <class T> struct final_sums {
    T *y;
    const int32_t *perm;
};

// The products of K diagonals at the positions from .. to-1 (every one of
// them reaches to), each position's sum taken diagonal after diagonal.
template <class T, int K, class Out>
inline void accumulate(Out out, const T *const *v, const int32_t *const *c, const T *__restrict x,
                       int64_t from, int64_t to)
{
    // Local copies, unrolled over k, keep the 2K stream pointers in registers.
    const T *vk[K];
    const int32_t *ck[K];
    for (int k = 0; k < K; ++k) {
        vk[k] = v[k];
        ck[k] = c[k];
    }
    for (int64_t p = from; p < to; ++p) {
        T s;
        if constexpr (std::is_same_v<Out, partial_sums<T>>)
            s = out.t[p];
        else
            s = T{};
#pragma GCC unroll 8
        for (int k = 0; k < K; ++k) s = multiply_add(s, x[ck[k][p]], vk[k][p]);
        if constexpr (std::is_same_v<Out, partial_sums<T>>)
            out.t[p] = s;
        else
            out.y[out.perm[p]] = s;
    }
}

// accumulate<T, k> for a k of 1 .. K known only at run time.
template <class T, int K, class Out>
inline void accumulate_first(int k, Out out, const T *const *v, const int32_t *const *c,
                             const T *__restrict x, int64_t from, int64_t to)
{
    if (k == K)
        accumulate<T, K>(out, v, c, x, from, to);
    else if constexpr (K > 1)
        accumulate_first<T, K - 1>(k, out, v, c, x, from, to);
}

// Positions go in blocks whose partial sums stay in the first-level cache;
// within a block the diagonals that reach it run up to eight at a time (a
// 5- or 7-point stencil in one pass) as contiguous stretches, so no entry
// is tested for the end of its row. t is indexed by position relative to
// the block; the finished sums scatter through perm. A block that at most
// eight diagonals reach needs no partial sums: each stretch stores its
// sums in y directly. The blocks from number `from` to `to`-1 (from
// record->blocks[0] on); a block's sums do not depend on which blocks run
// with it.
constexpr int64_t block = 512;

template <class T>
void product_blocks(const jds_storage *record, const T *x, T *y, int64_t from, int64_t to)
{
    constexpr int group = 8;
    const T *values = static_cast<const T *>(record->values);
    const int32_t *jd = record->jd_ptr;
    const int64_t first = record->blocks[0];
    const int64_t end = std::min<int64_t>(record->blocks[1], first + to * block);
    T t[block];
    int32_t active = record->ndiag; // diagonals that reach the block
    for (int64_t b0 = first + from * block; b0 < end; b0 += block) {
        const int64_t b1 = std::min(end, b0 + block), n = b1 - b0;
        const int32_t *perm = record->perm + b0;
        while (active > 0 && first + (jd[active] - jd[active - 1]) <= b0) --active;
        const bool direct = active <= group;
        if (!direct)
            for (int64_t p = 0; p < n; ++p) t[p] = T{};
        int64_t covered = 0; // positions with at least one entry
        for (int32_t d = 0; d < active; d += group) {
            const int g = (int)std::min<int32_t>(group, active - d);
            const T *v[group];
            const int32_t *c[group];
            int64_t reach[group];
            for (int k = 0; k < g; ++k) {
                // Entry q of diagonal d+k belongs to position first + q; shift
                // so that index p - b0 of the block finds it.
                const int64_t offset = jd[d + k] + (b0 - first);
                v[k] = values + offset;
                c[k] = record->col_idx + offset;
                reach[k] = std::min<int64_t>(n, first + (jd[d + k + 1] - jd[d + k]) - b0);
            }
            if (d == 0) covered = reach[0];
            // Every diagonal of the group up to the shortest one's reach,
            // then one diagonal fewer each stretch.
            int64_t from = 0;
            for (int k = g; k >= 1; --k) {
                const int64_t to = reach[k - 1];
                if (direct)
                    accumulate_first<T, group>(k, final_sums<T>{y, perm}, v, c, x, from, to);
                else
                    accumulate_first<T, group>(k, partial_sums<T>{t}, v, c, x, from, to);
                from = to;
            }
        }
        if (direct)
            for (int64_t p = covered; p < n; ++p) y[perm[p]] = T{};
        else
            for (int64_t p = 0; p < n; ++p) y[perm[p]] = t[p];
    }
}

template <class T> void product(const jds_storage *record, const T *x, T *y)
{
    const int64_t positions = std::max<int64_t>(0, record->blocks[1] - record->blocks[0]);
    const int64_t blocks = (positions + block - 1) / block;
    // Large by its positions, split over the threads by whole blocks.
    velm::for_ranges(blocks, velm::threads_for(positions),
                     [=](int64_t from, int64_t to) { product_blocks(record, x, y, from, to); });
}

} // namespace

extern "C" VELM_EXPORT int velm_jds_func_crs_to_jds(int, module_arg *argv)
{
    const velm_object *A = argv[0].object;
    printf("velm_jds_func_crs_to_jds(0x%lx)\n", address(A));
    if (A->kind != VELM_KIND_MATRIX) return -1;
    const int crs_id = velm_find_format_id(VELM_CRS_FORMAT_NAME);
    if (crs_id < 0 || A->format_id != crs_id) {
        velm::report_from("jagdiag", "not in %s format", VELM_CRS_FORMAT_NAME);
        return -1;
    }
    const crs_record *crs = static_cast<const crs_record *>(A->u.matrix.storage);
    const int32_t rows = rows_of(A);
    int32_t ndiag = 0;
    for (int32_t r = 0; r < rows; ++r)
        ndiag = std::max(ndiag, crs->row_ptr[r + 1] - crs->row_ptr[r]);
    jds_storage *record = velm_jds_allocate(A->precision, rows, crs->nnz, ndiag);
    if (!record) return -1;
    record->blocks[0] = 0;
    record->blocks[1] = rows;
    if (!record->values || !order_rows(crs, rows, record)) {
        release_record(record);
        return -1;
    }
    copy_diagonals(crs, A->precision, record);
    velm_object *result = velm_object_new_matrix(
        A->precision, velm_find_format_id(VELM_JDS_FORMAT_NAME), rows, A->u.matrix.cols);
    if (!result) {
        release_record(record);
        return -1;
    }
    result->u.matrix.storage = record;
    argv[1].object = result;
    return 0;
}

extern "C" VELM_EXPORT int velm_jds_mul_matrix_vector(int, module_arg *argv)
{
    const velm_object *A = argv[0].object, *x = argv[1].object;
    printf("velm_jds_mul_matrix_vector(0x%lx, 0x%lx)\n", address(A), address(x));
    velm_object *y = velm_object_new_column_vector(x->precision, rows_of(A));
    if (!y) return -1;
    const bool known = velm_elements::with_element_type(A->precision, false, [&](auto tag) {
        using T = typename decltype(tag)::type;
        product<T>(record_of(A), static_cast<const T *>(x->u.vector.data),
                   static_cast<T *>(y->u.vector.data));
        return true;
    });
    if (!known) trap(unit, __LINE__);
    argv[2].object = y;
    return 0;
}

namespace {

const binary_op_entry binary_rows[] = {
    VELM_BINARY_ROW(velm_jds_mul_matrix_vector, VELM_OP_MUL, VELM_PREC_ALL, VELM_KIND_MATRIX,
                    VELM_JDS_FORMAT_NAME, VELM_KIND_COLUMN_VECTOR, nullptr, VELM_BINARY_NEW),
    {},
};

const function_entry function_rows[] = {
    VELM_FUNCTION_ROW(velm_jds_func_crs_to_jds, "matrix JDS(matrix)"),
    {},
};

} // namespace

extern "C" VELM_EXPORT int init_jagdiag_op(const char *name)
{
    velm_register_module(name, nullptr, binary_rows, function_rows, nullptr);
    return 0;
}
