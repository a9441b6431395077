/* The 32-byte header that opens every object on the wire and every object
 * record in the server. Shared by the server, the modules and the client. */
#ifndef VELM_OBJECT_HEADER_H
#define VELM_OBJECT_HEADER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    VELM_KIND_SCALAR = 1,
    VELM_KIND_RANGE = 2,
    VELM_KIND_COLUMN_VECTOR = 4,
    VELM_KIND_ROW_VECTOR = 8,
    VELM_KIND_VECTOR = 12, /* mask: row or column */
    VELM_KIND_MATRIX = 16,
    VELM_KIND_CUBIC_ARRAY = 32
};

enum {
    VELM_PREC_FLOAT = 1,
    VELM_PREC_DOUBLE = 2,
    VELM_PREC_COMPLEX = 4,
    VELM_PREC_DOUBLE_COMPLEX = 8,
    VELM_PREC_INT = 16,
    VELM_PREC_LONG = 32,
    VELM_PREC_ALL = 63
};

typedef struct object_header {
    int32_t kind;
    int32_t precision;
    int32_t format_id;
    int32_t reserved[5];
} object_header;

#ifdef __cplusplus
static_assert(sizeof(object_header) == 32, "the object header is 32 bytes");
#else
_Static_assert(sizeof(object_header) == 32, "the object header is 32 bytes");
#endif

/* Element size in bytes of a precision, 0 for an unknown code. */
static inline int velm_element_size(int precision)
{
    switch (precision) {
    case VELM_PREC_FLOAT: return 4;
    case VELM_PREC_DOUBLE: return 8;
    case VELM_PREC_COMPLEX: return 8;
    case VELM_PREC_DOUBLE_COMPLEX: return 16;
    case VELM_PREC_INT: return 4;
    case VELM_PREC_LONG: return 8;
    default: return 0;
    }
}

#ifdef __cplusplus
}
#endif

#endif
