/* The compressed-row storage format "VELM:CRS": the private record of its
 * matrices and the functions the rowsparse module exports to other modules.
 *
 * Row i owns the entry positions row_ptr[i] .. row_ptr[i+1]-1; indices are
 * 0-based; within a row the columns ascend (the same column may occur more
 * than once). values and col_idx always have room for at least one entry.
 * The record and its arrays are malloc'ed and released by the format's free
 * operation; modules that build a record themselves keep this layout. */
#ifndef VELM_CRS_RECORD_H
#define VELM_CRS_RECORD_H

#include "velm/velm.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct crs_record {
    int32_t nnz;      /* number of stored entries */
    void *values;     /* nnz elements of the matrix precision */
    int32_t *row_ptr; /* rows+1 items, row_ptr[0] = 0, row_ptr[rows] = nnz */
    int32_t *col_idx; /* column of each entry */
} crs_record;

/* A record for rows rows and nnz entries (room for max(nnz, 1)); contents
 * uninitialised; null when it cannot be obtained (the server's memory policy
 * has then printed why; negative sizes give null without a message). */
VELM_EXPORT crs_record *velm_crs_allocate(int precision, int32_t rows, int32_t nnz);

/* Orders the entries of every row of a "VELM:CRS" matrix by column (equal
 * columns keep their relative order); prints its elapsed time; returns 0. */
VELM_EXPORT int velm_crs_sort(velm_object *object);

/* The format's eleven operations. */
extern VELM_EXPORT const format_proc_table velm_crs_proc_table;

#ifdef __cplusplus
}
#endif

#endif
