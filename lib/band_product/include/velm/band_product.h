/* Band matrix times vector for the bandstore module and the programs that
 * build right-hand sides from band files. */
#ifndef VELM_BAND_PRODUCT_H
#define VELM_BAND_PRODUCT_H

#include <complex>
#include <cstdint>

namespace velm {

/* y = alpha A x + beta y over the first m rows of an n-column band matrix
 * with kl sub- and ku super-diagonals in the band layout (element (i, j) at
 * a[j*(kl + ku + 1) + ku + i - j]). x holds n elements, y m; with beta = 0, y
 * is only written. Each row is summed in ascending column order, so the
 * result does not depend on how many threads a large band runs on (up to
 * velm::compute_threads()). */
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const float *a, float alpha,
                  const float *x, float beta, float *y);
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const double *a, double alpha,
                  const double *x, double beta, double *y);
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const std::complex<float> *a,
                  std::complex<float> alpha, const std::complex<float> *x, std::complex<float> beta,
                  std::complex<float> *y);
void band_product(int64_t m, int64_t n, int32_t kl, int32_t ku, const std::complex<double> *a,
                  std::complex<double> alpha, const std::complex<double> *x,
                  std::complex<double> beta, std::complex<double> *y);

} // namespace velm

#endif
