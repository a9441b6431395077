/* The band storage format "VELM:Band": the private record of its matrices
 * and what the bandstore module exports to other modules.
 *
 * values holds cols x (kl + ku + 1) elements column by column with leading
 * dimension ld = kl + ku + 1 (the band layout of LAPACK): element (i, j)
 * lives at values[j*ld + ku + i - j] and belongs to the band when
 * max(0, j - ku) <= i <= min(rows - 1, j + kl). The other slots are padding:
 * they travel and convert with the array but are never read as elements.
 * The record and its array are malloc'ed and released by the format's free
 * operation. */
#ifndef VELM_BAND_RECORD_H
#define VELM_BAND_RECORD_H

#include "velm/velm.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VELM_BAND_FORMAT_NAME "VELM:Band"

typedef struct band_storage {
    int32_t kl;   /* sub-diagonals, 0 or more */
    int32_t ku;   /* super-diagonals, 0 or more */
    void *values; /* cols x (kl + ku + 1) elements of the matrix precision */
} band_storage;

/* A record with room for cols x (kl + ku + 1) elements (not initialised).
 * Null, after a message, for negative bandwidths, a layout beyond 2^31 - 1
 * elements or more memory than the server admits. An unknown precision
 * prints the trap line and gives a record without elements. */
VELM_EXPORT band_storage *velm_band_allocate(int precision, int32_t kl, int32_t ku, int32_t cols);

/* The id "VELM:Band" received at registration; -1 before. */
extern VELM_EXPORT int32_t velm_band_format_id;

/* The format's eleven operations. */
extern VELM_EXPORT const format_proc_table velm_band_proc_table;

#ifdef __cplusplus
}
#endif

#endif
