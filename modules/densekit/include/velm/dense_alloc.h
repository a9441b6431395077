/* The dense record allocator that densekit exports to other modules. */
#ifndef VELM_DENSE_ALLOC_H
#define VELM_DENSE_ALLOC_H

#include "velm/velm.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A "VELM:dense (column major)" record for rows x cols elements of the
 * precision, not initialised; null when it cannot be allocated (the server's
 * memory policy decides). An unknown precision prints the trap line and gives
 * a record whose element array is null. Released by the dense format's free
 * operation (or free() of values and record). */
VELM_EXPORT dense_storage *velm_dense_allocate(int precision, int32_t rows, int32_t cols);

#ifdef __cplusplus
}
#endif

#endif
