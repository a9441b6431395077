// Matrix-vector products and column scaling over the eight storage formats.
//
// Each format has one entry walker that visits every stored entry (i, j, value)
// in the order the format stores it; the four operations are written once on
// top of the walkers.  The row-oriented products that the solvers lean on (DNS
// and CRS times x) have dedicated loops that keep the row sum in a register;
// they add the same terms in the same order as the generic path.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ovi_kit.h"
#include "parallel_loops.h"

namespace {

using index_t = std::ptrdiff_t;

// --- entry walkers: visit(i, j, value&) for every stored entry --------------

template <class Visit> void walk_dns(const ovi_matrix &A, Visit visit)
{
    // Widened from int so that i * n + j is computed in index_t and does not overflow int for a
    // large order.
    const index_t n = A.n;
    for (index_t i = 0; i < n; ++i)
        for (index_t j = 0; j < n; ++j) visit(i, j, A.values[i * n + j]);
}

// Row i ends where row i+1 begins, so ptr needs n+1 entries. With ptr = {0, 2, 2, 3}, row 0 has
// entries 0 and 1, row 1 is empty, and row 2 has entry 2.
template <class Visit> void walk_crs(const ovi_matrix &A, Visit visit)
{
    for (index_t i = 0; i < A.n; ++i)
        for (index_t k = A.ptr[i]; k < A.ptr[i + 1]; ++k)
            visit(i, index_t{A.index[k]}, A.values[k]);
}

// The outer loop runs over columns, so consecutive visits land on different rows. A product on top
// of this walker therefore scatters into y instead of finishing one row at a time.
template <class Visit> void walk_ccs(const ovi_matrix &A, Visit visit)
{
    for (index_t j = 0; j < A.n; ++j)
        for (index_t k = A.colptr[j]; k < A.colptr[j + 1]; ++k)
            visit(index_t{A.index[k]}, j, A.values[k]);
}

// The whole diagonal comes first, then the off-diagonals row by row. The pointers occupy index[0]
// to index[n], and the columns follow in the same array, so k starts beyond n and values[n] is
// never visited. For n = 3 the off-diagonals can start at k = 4 at the earliest.
template <class Visit> void walk_msr(const ovi_matrix &A, Visit visit)
{
    for (index_t i = 0; i < A.n; ++i) visit(i, i, A.values[i]);
    for (index_t i = 0; i < A.n; ++i)
        for (index_t k = A.index[i]; k < A.index[i + 1]; ++k)
            visit(i, index_t{A.index[k]}, A.values[k]);
}

template <class Visit> void walk_dia(const ovi_matrix &A, Visit visit)
{
    const index_t n = A.n;
    for (index_t d = 0; d < A.diagonals; ++d) {
        const index_t offset = A.index[d];
        // The bounds keep both i and i + offset inside 0..n-1. For n = 5, offset 2 gives rows 0 to
        // 2 with columns 2 to 4, and offset -2 gives rows 2 to 4 with columns 0 to 2. Slots
        // outside the bounds are never touched.
        const index_t first = std::max<index_t>(0, -offset);
        const index_t end = std::min<index_t>(n, n - offset);
        double *slots = A.values + d * n;
        for (index_t i = first; i < end; ++i) visit(i, i + offset, slots[i]);
    }
}

// No row length is stored, so all width slots of a row are visited. A shorter row needs padding
// whose index is still a valid column, because x is read there, and whose value is 0, so that it
// adds nothing.
template <class Visit> void walk_ell(const ovi_matrix &A, Visit visit)
{
    const index_t n = A.n;
    for (index_t s = 0; s < A.width; ++s)
        for (index_t i = 0; i < n; ++i) {
            const index_t k = s * n + i;
            visit(i, index_t{A.index[k]}, A.values[k]);
        }
}

template <class Visit> void walk_jds(const ovi_matrix &A, Visit visit)
{
    for (index_t d = 0; d < A.width; ++d) {
        // The offset k - start within a jagged diagonal is the position in the permuted row order,
        // and ptr turns it back into the real row. With jd_ptr = {0, 3, 5}, k = 4 lies in diagonal
        // 1 at offset 1, so its row is ptr[1].
        const index_t start = A.jd_ptr[d];
        for (index_t k = start; k < A.jd_ptr[d + 1]; ++k)
            visit(index_t{A.ptr[k - start]}, index_t{A.index[k]}, A.values[k]);
    }
}

// Blocks follow one another block row by block row; each block is stored
// column by column, and within a column row by row.
template <class Visit> void walk_vbr(const ovi_matrix &A, Visit visit)
{
    // No pointer says where a block's values begin, so this counter must advance through every
    // block in the order bptr lists them. A 2-by-3 block uses six consecutive values; skipping one
    // block would shift all later ones.
    index_t position = 0;
    for (index_t r = 0; r < A.block_rows; ++r) {
        const index_t first_row = A.ptr[r], end_row = A.ptr[r + 1];
        for (index_t b = A.bptr[r]; b < A.bptr[r + 1]; ++b) {
            const index_t c = A.bindx[b];
            for (index_t j = A.colptr[c]; j < A.colptr[c + 1]; ++j)
                for (index_t i = first_row; i < end_row; ++i) visit(i, j, A.values[position++]);
        }
    }
}

// --- the four operations on top of a walker ----------------------------------

void scale_output(const ovi_matrix &A, double beta, double *y)
{
    // Zero is stored rather than multiplied in, since 0 * NaN is NaN and y may hold anything on
    // entry when beta is 0.
    if (beta == 1.0) return;
    if (beta == 0.0)
        std::fill_n(y, std::max(A.n, 0), 0.0);
    else
        for (index_t i = 0; i < A.n; ++i) y[i] *= beta;
}

// A function template cannot be passed as a template argument, so each walker is wrapped in a
// type. The operations below then pick their walker at compile time.
#define OVI_WALKER(fmt)                                                                            \
    struct walker_##fmt {                                                                          \
        template <class Visit> static void walk(const ovi_matrix &A, Visit visit)                  \
        {                                                                                          \
            walk_##fmt(A, visit);                                                                  \
        }                                                                                          \
    };
OVI_WALKER(dns)
OVI_WALKER(crs)
OVI_WALKER(ccs)
OVI_WALKER(msr)
OVI_WALKER(dia)
OVI_WALKER(ell)
OVI_WALKER(jds)
OVI_WALKER(vbr)
#undef OVI_WALKER

template <class Walker>
void product(double alpha, const ovi_matrix &A, const double *x, double beta, double *y)
{
    // The scaling must be finished before the walk, because entries of one row may arrive far
    // apart and each adds to y[i]. x and y must not overlap, since y changes while x is still
    // being read.
    scale_output(A, beta, y);
    Walker::walk(A, [&](index_t i, index_t j, double v) { y[i] += alpha * v * x[j]; });
}

template <class Walker>
void product_transposed(double alpha, const ovi_matrix &A, const double *x, double beta, double *y)
{
    scale_output(A, beta, y);
    // Swapping the roles of i and j applies the transpose without building it: an entry a(1, 2) =
    // 5 with x[1] = 3 and alpha = 1 adds 15 to y[2].
    Walker::walk(A, [&](index_t i, index_t j, double v) { y[j] += alpha * v * x[i]; });
}

template <class Walker>
void product_absolute(double alpha, const ovi_matrix &A, const double *x, double beta, double *y)
{
    scale_output(A, beta, y);
    // Only the stored value loses its sign; alpha and x keep theirs. A value of -2 with x[j] = -3
    // and alpha = 1 adds -6.
    Walker::walk(A, [&](index_t i, index_t j, double v) { y[i] += alpha * std::fabs(v) * x[j]; });
}

template <class Walker> void scale_columns(const ovi_matrix &A, const double *d)
{
    // The value is taken by reference here, so the walk writes into A.values. The const on A
    // protects the record's pointers, not the array they point to.
    Walker::walk(A, [&](index_t, index_t j, double &v) { v *= d[j]; });
}

// Row start of y[i] after the beta pass, without reading y when beta is 0.
inline double scaled_start(double beta, double y)
{
    return beta == 0.0 ? 0.0 : beta * y;
}

} // namespace

// --- exported members ---------------------------------------------------------

extern "C" void ovi_matvec_dns(double alpha, const ovi_matrix *A, const double *x, double beta,
                               double *y)
{
    const index_t n = A->n;
    for (index_t i = 0; i < n; ++i) {
        const double *row = A->values + i * n;
        double sum = scaled_start(beta, y[i]);
        // The term is evaluated as (alpha * row[j]) * x[j], as in the generic product; regrouping
        // it could change the rounding.
        for (index_t j = 0; j < n; ++j) sum += alpha * row[j] * x[j];
        y[i] = sum;
    }
}

namespace {

// Rows first .. last-1 of y := A*x, the solvers' case.
void crs_rows(const int *ptr, const int *col, const double *val, const double *x, double *y,
              index_t first, index_t last)
{
    // An empty range reads no pointer at all. Otherwise begin is loaded once and then carried from
    // the end of each row to the start of the next, so every later row needs just one load from
    // ptr.
    index_t begin = first < last ? ptr[first] : 0;
    for (index_t i = first; i < last; ++i) {
        const index_t end = ptr[i + 1];
        double sum = 0.0;
        for (index_t k = begin; k < end; ++k) sum += val[k] * x[col[k]];
        y[i] = sum;
        begin = end;
    }
}

// Rows first .. last-1 of y := alpha*A*x + beta*y.
void crs_rows_scaled(double alpha, const int *ptr, const int *col, const double *val,
                     const double *x, double beta, double *y, index_t first, index_t last)
{
    // The existing y[i] seeds the sum, so scaling and accumulation happen in one pass and y[i] is
    // written once per row.
    for (index_t i = first; i < last; ++i) {
        double sum = scaled_start(beta, y[i]);
        for (index_t k = ptr[i]; k < ptr[i + 1]; ++k) sum += alpha * val[k] * x[col[k]];
        y[i] = sum;
    }
}

} // namespace

extern "C" void ovi_matvec_crs(double alpha, const ovi_matrix *A, const double *x, double beta,
                               double *y)
{
    const int *ptr = A->ptr;
    const int *col = A->index;
    const double *val = A->values;
    // A negative order becomes 0, so there are no rows to process.
    const index_t n = std::max(A->n, 0);
    // Each row writes only its own y[i], which is what lets the rows be split into ranges. With
    // these two factors the general loop would add the same terms from the same zero start, so the
    // short loop just saves the multiplications.
    if (alpha == 1.0 && beta == 0.0) // the solvers' case: q := A*p
        velm::for_ranges(
            n, [=](index_t first, index_t last) { crs_rows(ptr, col, val, x, y, first, last); });
    else
        velm::for_ranges(n, [=](index_t first, index_t last) {
            crs_rows_scaled(alpha, ptr, col, val, x, beta, y, first, last);
        });
}

// Defines the transposed product, the absolute product and the column scaling of one format, each
// forwarding to its template with that format's walker.
#define OVI_GENERIC_MEMBERS(fmt)                                                                   \
    extern "C" void ovi_matvect_##fmt(double alpha, const ovi_matrix *A, const double *x,          \
                                      double beta, double *y)                                      \
    {                                                                                              \
        product_transposed<walker_##fmt>(alpha, *A, x, beta, y);                                   \
    }                                                                                              \
    extern "C" void ovi_matveca_##fmt(double alpha, const ovi_matrix *A, const double *x,          \
                                      double beta, double *y)                                      \
    {                                                                                              \
        product_absolute<walker_##fmt>(alpha, *A, x, beta, y);                                     \
    }                                                                                              \
    extern "C" void ovi_matdia_##fmt(const ovi_matrix *A, const double *d)                         \
    {                                                                                              \
        scale_columns<walker_##fmt>(*A, d);                                                        \
    }
// Kept apart from the other members because DNS and CRS have their own ovi_matvec loops above;
// expanding this for them would define those functions twice.
#define OVI_GENERIC_PRODUCT(fmt)                                                                   \
    extern "C" void ovi_matvec_##fmt(double alpha, const ovi_matrix *A, const double *x,           \
                                     double beta, double *y)                                       \
    {                                                                                              \
        product<walker_##fmt>(alpha, *A, x, beta, y);                                              \
    }

OVI_GENERIC_MEMBERS(dns)
OVI_GENERIC_MEMBERS(crs)
OVI_GENERIC_MEMBERS(ccs)
OVI_GENERIC_MEMBERS(msr)
OVI_GENERIC_MEMBERS(dia)
OVI_GENERIC_MEMBERS(ell)
OVI_GENERIC_MEMBERS(jds)
OVI_GENERIC_MEMBERS(vbr)
OVI_GENERIC_PRODUCT(ccs)
OVI_GENERIC_PRODUCT(msr)
OVI_GENERIC_PRODUCT(dia)
OVI_GENERIC_PRODUCT(ell)
OVI_GENERIC_PRODUCT(jds)
OVI_GENERIC_PRODUCT(vbr)
#undef OVI_GENERIC_MEMBERS
#undef OVI_GENERIC_PRODUCT

// --- dispatch on the format code ------------------------------------------------

#define OVI_DISPATCH(op, ...)                                                                      \
    switch (A->format) {                                                                           \
    case OVI_DNS: op##_dns(__VA_ARGS__); break;                                                    \
    case OVI_CRS: op##_crs(__VA_ARGS__); break;                                                    \
    case OVI_CCS: op##_ccs(__VA_ARGS__); break;                                                    \
    case OVI_MSR: op##_msr(__VA_ARGS__); break;                                                    \
    case OVI_DIA: op##_dia(__VA_ARGS__); break;                                                    \
    case OVI_ELL: op##_ell(__VA_ARGS__); break;                                                    \
    case OVI_JDS: op##_jds(__VA_ARGS__); break;                                                    \
    case OVI_VBR: op##_vbr(__VA_ARGS__); break;                                                    \
    default: break; /* not a format: leave everything untouched */                                 \
    }

extern "C" void ovi_matvec(double alpha, const ovi_matrix *A, const double *x, double beta,
                           double *y)
{
    // The macro pastes the format suffix onto the operation name. With an unknown code, y is not
    // even scaled by beta, and the void return gives the caller no sign of it.
    OVI_DISPATCH(ovi_matvec, alpha, A, x, beta, y)
}

extern "C" void ovi_matvect(double alpha, const ovi_matrix *A, const double *x, double beta,
                            double *y)
{
    OVI_DISPATCH(ovi_matvect, alpha, A, x, beta, y)
}

extern "C" void ovi_matveca(double alpha, const ovi_matrix *A, const double *x, double beta,
                            double *y)
{
    OVI_DISPATCH(ovi_matveca, alpha, A, x, beta, y)
}

// Column j is multiplied by d[j], so d needs n elements. The change is made in the caller's array,
// and a second call scales the already scaled values again.
extern "C" void ovi_matdia(const ovi_matrix *A, const double *d)
{
    OVI_DISPATCH(ovi_matdia, A, d)
}
#undef OVI_DISPATCH
