// The band product as a loop of its own: it is bound by the read of the
// band, and the threaded ?gbmv of the system BLAS keeps one partial y per
// thread in a work buffer of fixed size, which very tall bands overrun.
#include "velm/band_product.h"

#include <algorithm>
#include <type_traits>

#include "blas_threads.h"
#include "compute_threads.h"

namespace {

// (a + bi)(c + di) = (ac - bd) + (ad + bc)i without the library's checks for
// infinities, which cost more than the rest of the loop.
template <class T> T times(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        return a * b;
    else
        return T(a.real() * b.real() - a.imag() * b.imag(),
                 a.real() * b.imag() + a.imag() * b.real());
}

// Rows are taken in blocks, each finished while its part of y stays in cache
// and the band is read column by column (contiguous in a and in y); a block
// spans many band widths, so few columns are cut. How the rows are blocked
// does not change any result.
struct band_shape {
    int64_t m, n;
    int64_t kl, ku, ld;
    int64_t block_rows;
};

// y(i) += xj a(i, j) down a stretch of one column.
template <class T> void add_column(T *y, const T *column, T xj, int64_t count)
{
#pragma omp simd
    for (int64_t i = 0; i < count; ++i) y[i] += times(xj, column[i]);
}

// The same with 256-bit vectors where the processor has them (no fused
// multiply-add, so both give the same bits).
#define VELM_ADD_COLUMN(T)                                                                         \
    __attribute__((target_clones("avx2", "default"))) void add_column_of(T *y, const T *column,    \
                                                                         T xj, int64_t count)      \
    {                                                                                              \
        add_column(y, column, xj, count);                                                          \
    }
VELM_ADD_COLUMN(float)
VELM_ADD_COLUMN(double)
VELM_ADD_COLUMN(std::complex<float>)
VELM_ADD_COLUMN(std::complex<double>)
#undef VELM_ADD_COLUMN

// Up to this band width a row is summed in one go: the columns are too short
// for vectors.
constexpr int64_t narrow_width = 16;

// The reference order: y(i) = beta y(i), then y(i) += (alpha x(j)) a(i, j)
// for ascending j.
template <class T>
void product_of_block(const band_shape &s, int64_t first, const T *a, T alpha, const T *x, T beta,
                      T *y)
{
    const int64_t end = std::min(s.m, first + s.block_rows);
    if (s.ld <= narrow_width) {
        // Element (i, j) at a[ku + i + j (ld - 1)].
        for (int64_t i = first; i < end; ++i) {
            T sum = beta == T(0) ? T(0) : times(beta, y[i]);
            const int64_t j_end = std::min(s.n, i + s.ku + 1);
            for (int64_t j = std::max<int64_t>(0, i - s.kl); j < j_end; ++j)
                sum += times(times(alpha, x[j]), a[s.ku + i + j * (s.ld - 1)]);
            y[i] = sum;
        }
        return;
    }
    if (beta == T(0))
        std::fill(y + first, y + end, T(0));
    else if (beta != T(1))
        for (int64_t i = first; i < end; ++i) y[i] = times(beta, y[i]);
    const int64_t j_first = std::max<int64_t>(0, first - s.kl);
    const int64_t j_end = std::min(s.n, end + s.ku);
    for (int64_t j = j_first; j < j_end; ++j) {
        const int64_t i_first = std::max(first, j - s.ku), i_end = std::min(end, j + s.kl + 1);
        const T *column = a + j * s.ld + s.ku - j; // column[i] is element (i, j)
        add_column_of(y + i_first, column + i_first, times(alpha, x[j]), i_end - i_first);
    }
}

// Below this many band elements per thread a team costs more than it saves.
constexpr int64_t elements_per_thread = 1 << 18;
// Threads take runs of blocks of about this many elements as they come free,
// so that one thread held up by other work on the machine holds up no more.
constexpr int64_t elements_per_run = 1 << 16;

int threads_for(int64_t elements)
{
    const int64_t wanted = elements / elements_per_thread;
    if (wanted <= 1) return 1;
    return velm::threads_on_free_cpus((int)std::min<int64_t>(wanted, velm::compute_threads()));
}

template <class T>
void product(int64_t m, int64_t n, int32_t kl, int32_t ku, const T *a, T alpha, const T *x, T beta,
             T *y)
{
    if (m <= 0) return;
    const int64_t ld = (int64_t)kl + ku + 1;
    const int64_t rows = std::min(m, std::max<int64_t>(n, 0) + kl); // the rest are 0
    const int threads = threads_for(rows * ld);
    // With several threads, blocks small enough for every thread to take a
    // few.
    int64_t block_rows = 64 * ld;
    if (threads > 1) block_rows = std::min(block_rows, rows / (4 * threads));
    const band_shape s{m, std::max<int64_t>(n, 0), kl, ku, ld, std::max<int64_t>(512, block_rows)};
    const int64_t blocks = (m + s.block_rows - 1) / s.block_rows;
    if (threads == 1) {
        for (int64_t b = 0; b < blocks; ++b)
            product_of_block(s, b * s.block_rows, a, alpha, x, beta, y);
        return;
    }
    const int64_t run = std::max<int64_t>(1, elements_per_run / (s.block_rows * ld));
#pragma omp parallel for num_threads(threads) schedule(dynamic, run)
    for (int64_t b = 0; b < blocks; ++b)
        product_of_block(s, b * s.block_rows, a, alpha, x, beta, y);
}

} // namespace

namespace velm {

void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const float *a, float alpha,
                  const float *x, float beta, float *y)
{
    product(m, n, kl, ku, a, alpha, x, beta, y);
}
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const double *a, double alpha,
                  const double *x, double beta, double *y)
{
    product(m, n, kl, ku, a, alpha, x, beta, y);
}
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const std::complex<float> *a,
                  std::complex<float> alpha, const std::complex<float> *x, std::complex<float> beta,
                  std::complex<float> *y)
{
    product(m, n, kl, ku, a, alpha, x, beta, y);
}
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const std::complex<double> *a,
                  std::complex<double> alpha, const std::complex<double> *x,
                  std::complex<double> beta, std::complex<double> *y)
{
    product(m, n, kl, ku, a, alpha, x, beta, y);
}

} // namespace velm
