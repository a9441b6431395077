/* velm client library: one connection per process to the velm server.
 *
 * C callers: VELM_INIT, then any number of VELM_EXEC, VELM_PUT and VELM_GET,
 * then VELM_FINALIZE. Every call returns 0 on success and -1 on failure, and
 * prints its own error message on standard error. The trace on standard
 * output is on unless the environment variable VELM_DEBUG is 0.
 *
 * Fortran callers use the lower-case entry points with a trailing underscore
 * declared at the end of this header.
 */
#ifndef VELM_CLIENT_H
#define VELM_CLIENT_H

#include <stddef.h>
#include <stdint.h>

#include "velm/object_header.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VELM_CLIENT_API __attribute__((visibility("default")))

/* Storage formats the library can transfer. */
#define VELM_FORMAT_DENSE "VELM:dense (column major)"
#define VELM_FORMAT_CRS "VELM:CRS"
#define VELM_FORMAT_BAND "VELM:Band"

/* Longest variable name a put or get request can carry. */
#define VELM_MAX_NAME_LENGTH 30
/* Longest program text an execute request can carry. */
#define VELM_MAX_COMMAND_LENGTH 4096

/* One value as a client program holds it. The first eight words are exactly
 * the object_header that opens an object on the wire. The caller owns the
 * record and every array it points to, arrays that VELM_GET allocates
 * (released with free) included. */
typedef struct client_object {
    int32_t kind;            /* VELM_KIND_* */
    int32_t precision;       /* VELM_PREC_* */
    int32_t format_id;       /* matrices: set by VELM_PUT, received by VELM_GET */
    int32_t reserved[5];     /* sent as they stand: set them to zero */
    void *data;              /* the element array in the record's precision */
    const char *format_name; /* matrices: one of the VELM_FORMAT_* names */
    int32_t vector_length;   /* row and column vectors */
    int32_t rows;            /* matrices; a cubic array's second extent */
    int32_t cols;            /* matrices; a cubic array's third extent */
    int32_t kl;              /* band: lower bandwidth; a cubic array's first extent */
    int32_t ku;              /* band: upper bandwidth */
    int32_t nnz;             /* compressed-row: number of stored entries */
    /* Compressed-row indices are in the connection's index origin: 0 after
     * VELM_INIT, 1 after the Fortran velm_init_. */
    int32_t *row_ptr; /* compressed-row: rows+1 row starts */
    int32_t *col_idx; /* compressed-row: nnz column indices */
} client_object;

/* Connects to the server named in the rendezvous file and runs the handshake
 * with index origin 0. */
VELM_CLIENT_API int VELM_INIT(void);
/* Closes the connection; returns the result of closing the socket. */
VELM_CLIENT_API int VELM_FINALIZE(void);
/* Sends a program text; 0 when the server parsed it (or it is empty). */
VELM_CLIENT_API int VELM_EXEC(const char *text);
/* Stores obj in the server variable name. */
VELM_CLIENT_API int VELM_PUT(const char *name, client_object *obj);
/* Fetches the server variable name into obj. With obj->data null the
 * arrays are allocated here; otherwise they are received into the caller's
 * arrays, which must be large enough. */
VELM_CLIENT_API int VELM_GET(client_object *obj, const char *name);

/* The storage-format list the server sent during the handshake. */
VELM_CLIENT_API const char *velm_get_format_name(int id);
VELM_CLIENT_API int velm_get_format_id(const char *name);
VELM_CLIENT_API int velm_get_number_of_formats(void);

/* Exact-length socket transfers: n on success, -1 after a socket error (or,
 * for recv_all, when the peer has closed the connection). */
VELM_CLIENT_API int64_t send_all(int sock, const char *data, int64_t n, int flags);
VELM_CLIENT_API int64_t recv_all(int sock, char *buffer, int64_t n, int flags);

/* Fortran-callable entry points: arguments by reference, INTEGER is 32-bit,
 * the hidden CHARACTER length comes last, by value. ierr receives 0 or -1.
 * velm_init_ sets index origin 1: the row pointers and column indices of
 * velm_put_matrix_crs_ and velm_get_matrix_crs_ count from 1. The get entry
 * points receive into the caller's arrays without knowing their sizes: they
 * must be large enough for what arrives. */
VELM_CLIENT_API void velm_init_(int32_t *ierr);
VELM_CLIENT_API void velm_finalize_(int32_t *ierr);
VELM_CLIENT_API void velm_exec_(const char *cmd, int32_t *ierr, size_t cmd_len);
VELM_CLIENT_API void velm_put_scalar_(const char *name, void *data, const int32_t *prec,
                                      int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_put_row_vector_(const char *name, void *data, const int32_t *n,
                                          const int32_t *prec, int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_put_column_vector_(const char *name, void *data, const int32_t *n,
                                             const int32_t *prec, int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_put_matrix_(const char *name, void *data, const int32_t *m,
                                      const int32_t *n, const int32_t *prec, int32_t *ierr,
                                      size_t name_len);
VELM_CLIENT_API void velm_put_matrix_crs_(const char *name, void *val, const int32_t *m,
                                          const int32_t *n, const int32_t *nnz, int32_t *row_ptr,
                                          int32_t *col_idx, const int32_t *prec, int32_t *ierr,
                                          size_t name_len);
VELM_CLIENT_API void velm_put_cubic_array_(const char *name, void *data, const int32_t *d1,
                                           const int32_t *d2, const int32_t *d3,
                                           const int32_t *prec, int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_get_scalar_(const char *name, void *data, int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_get_row_vector_(const char *name, void *data, int32_t *ierr,
                                          size_t name_len);
VELM_CLIENT_API void velm_get_column_vector_(const char *name, void *data, int32_t *ierr,
                                             size_t name_len);
VELM_CLIENT_API void velm_get_matrix_(const char *name, void *data, int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_get_matrix_crs_(const char *name, void *val, int32_t *row_ptr,
                                          int32_t *col_idx, int32_t *ierr, size_t name_len);
VELM_CLIENT_API void velm_get_cubic_array_(const char *name, void *data, int32_t *ierr,
                                           size_t name_len);

#ifdef __cplusplus
}
#endif

#endif
