/* The jagged-diagonal storage format "VELM:JDS": the private record of its
 * matrices and what the jagdiag module exports.
 *
 * Rows are ordered by their number of entries, longest first: perm[p] is the
 * matrix row at sorted position p. Diagonal d holds the (d+1)-th entry of
 * every row that has more than d entries, in sorted order: the entry at
 * position jd_ptr[d] + q belongs to sorted position blocks[0] + q. Diagonal
 * lengths never increase; rows without entries come last and belong to no
 * diagonal. The record and its arrays are malloc'ed and released by the
 * format's free operation. */
#ifndef VELM_JDS_RECORD_H
#define VELM_JDS_RECORD_H

#include "velm/velm.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VELM_JDS_FORMAT_NAME "VELM:JDS"

typedef struct jds_storage {
    int32_t nnz;      /* stored entries */
    int32_t ndiag;    /* jagged diagonals: the entry count of the longest row */
    void *values;     /* nnz elements in diagonal order */
    int32_t *jd_ptr;  /* ndiag + 1 items: diagonal d is jd_ptr[d] .. jd_ptr[d+1]-1 */
    int32_t *col_idx; /* 0-based column of each entry */
    int32_t *perm;    /* rows items: the matrix row at each sorted position */
    int32_t *blocks;  /* 2 items: first sorted position and end of the one block */
} jds_storage;

/* A record with nnz and ndiag set and room for max(nnz, 1) values and
 * columns, ndiag + 1 diagonal starts, rows positions and the block bounds;
 * contents not initialised. Null (after the memory policy's message) when
 * it cannot be had. An unknown precision prints the trap line and gives a
 * record without values. */
VELM_EXPORT jds_storage *velm_jds_allocate(int precision, int32_t rows, int32_t nnz, int32_t ndiag);

/* The format's operations (new, free, dup and pprint; the others empty). */
extern VELM_EXPORT const format_proc_table velm_jds_proc_table;

#ifdef __cplusplus
}
#endif

#endif
