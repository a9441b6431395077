/* velm module interface: everything the server exports to plug-in modules.
 *
 * The records here are the ABI between the server and its modules; they are
 * plain C records with fixed layouts. Every array or record that crosses this
 * boundary is allocated with malloc/calloc and released with free.
 */
#ifndef VELM_VELM_H
#define VELM_VELM_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include "velm/object_header.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VELM_EXPORT __attribute__((visibility("default")))

/* ---- operator codes -------------------------------------------------- */
enum {
    VELM_OP_NEGATE = 1,
    VELM_OP_CONJUGATE = 2,
    VELM_OP_TRANSPOSE = 3,
    VELM_OP_CONJUGATE_TRANSPOSE = 4,
    VELM_OP_ADD = 10,
    VELM_OP_SUB = 11,
    VELM_OP_MUL = 12,
    VELM_OP_ELEM_MUL = 13,
    VELM_OP_DIV = 14,
    VELM_OP_ELEM_DIV = 15,
    VELM_OP_MOD = 16,
    VELM_OP_SOLVE = 17
};

/* result placement of table rows */
enum {
    VELM_UNARY_IN_PLACE = 0,
    VELM_UNARY_NEW = 1,
    VELM_BINARY_LEFT = 0,
    VELM_BINARY_RIGHT = 1,
    VELM_BINARY_NEW = 2
};

/* ---- the object record ----------------------------------------------- */
typedef struct velm_object {
    int32_t kind;
    int32_t precision;
    int32_t format_id;
    int32_t reserved[5];
    union {
        union {
            float s;
            double d;
            float c[2];
            double z[2];
            int32_t i;
            int64_t l;
        } scalar;
        struct {
            int32_t count, start, end;
        } range;
        struct {
            int32_t length;
            void *data;
        } vector;
        struct {
            int32_t rows, cols;
            void *storage; /* the storage format's private record */
        } matrix;
        struct {
            int32_t d0, d1, d2;
            void *data; /* element (i,j,k) at i*d1*d2 + k*d1 + j */
        } cubic;
    } u;
} velm_object;

#ifdef __cplusplus
static_assert(offsetof(velm_object, u) == sizeof(object_header),
              "the payload follows the 32-byte header");
#else
_Static_assert(offsetof(velm_object, u) == sizeof(object_header),
               "the payload follows the 32-byte header");
#endif

/* ---- index lists ----------------------------------------------------- */
enum { CLIST_HEAD = 0, CLIST_POINT = 1, CLIST_RANGE = 2 };

typedef struct clist_node {
    int32_t kind; /* CLIST_POINT or CLIST_RANGE */
    struct clist_node *next;
    int32_t start; /* the position of a point */
    int32_t end;   /* unused for a point; negative bounds are open */
} clist_node;

typedef struct clist {
    int32_t kind; /* CLIST_HEAD */
    clist_node *first;
    int32_t default_start;
    int32_t default_end;
} clist;

VELM_EXPORT clist *clist_new(void);
VELM_EXPORT void clist_free(clist *list);
VELM_EXPORT clist_node *clist_append_point(clist *list, int32_t position);
VELM_EXPORT clist_node *clist_append_range(clist *list, int32_t start, int32_t end);
VELM_EXPORT void clist_set_defaults(clist *list, int32_t default_start, int32_t default_end);
VELM_EXPORT void clist_reset_defaults(clist *list);
VELM_EXPORT int clist_range(const clist *list, int32_t *start, int32_t *end);
VELM_EXPORT int32_t clist_length(const clist *list);
VELM_EXPORT int32_t clist_nth(const clist *list, int32_t n);
VELM_EXPORT int32_t clist_min(const clist *list);
VELM_EXPORT int32_t clist_max(const clist *list);
VELM_EXPORT int32_t *clist_expand(const clist *list);
VELM_EXPORT clist *clist_compress(const int32_t *positions, int32_t count);
VELM_EXPORT clist *clist_sublist(const clist *c, const clist *s);
VELM_EXPORT clist *clist_duplicate(const clist *list);
VELM_EXPORT void clist_pprint(const clist *list);

/* ---- modifiers ------------------------------------------------------- */
typedef struct modifier {
    int32_t count; /* number of index lists, 0 to 3 */
    clist *lists[3];
    int32_t conjugate;
    int32_t transpose;
    int32_t negate;
} modifier;

VELM_EXPORT velm_object *modifier_apply_all(velm_object *object, modifier *mod);
VELM_EXPORT velm_object *modifier_apply_subscript(velm_object *object, int n, clist **lists);
VELM_EXPORT velm_object *modifier_apply_negate(velm_object *object);
VELM_EXPORT velm_object *modifier_apply_complex_conjugate(velm_object *object);
VELM_EXPORT velm_object *modifier_apply_transpose(velm_object *object);
VELM_EXPORT velm_object *modifier_apply_conjugate_transpose(velm_object *object);

/* ---- module entry points and tables ----------------------------------
 *
 * The module contract.
 *
 * A module is NAME.so in a module directory. At start-up the loader calls
 * its `void init_NAME(void)` (result ignored), which registers the module's
 * storage formats first (velm_register_format) and then its tables under
 * the name NAME (velm_register_module). Every table ends with a row whose fn
 * is null; fn only marks a row as present: the server calls the function it
 * finds under the row's symbol in NAME.so, so every symbol is exported with C
 * linkage. A row's format name counts only where its kind mask is exactly
 * matrix (16); a name not registered yet matches every format, so a module
 * must load after the formats its rows name.
 *
 * Every entry point is int fn(int argc, module_arg *argv); argc counts the
 * operands or arguments, and a result slot follows them uncounted:
 *   unary operator    argv[0] operand, argv[1] result slot;
 *   binary operator   argv[0] left, argv[1] right, argv[2] result slot;
 *   function          argv[0..argc-1] arguments, argv[argc] result slot;
 *   procedure         argv[0..argc-1] its arguments, no result slot.
 * The row's placement says where the result goes:
 *   unary  VELM_UNARY_IN_PLACE (0) change argv[0] in place (the server hands
 *          over a copy it owns); VELM_UNARY_NEW (1) a new object in argv[1];
 *   binary VELM_BINARY_LEFT (0) change argv[0], VELM_BINARY_RIGHT (1) change
 *          argv[1] (the server makes that operand writable first, copying a
 *          named variable), VELM_BINARY_NEW (2) a new object in argv[2];
 *   functions always return a new object in argv[argc];
 *   procedures put a new object into each out parameter's own slot and
 *          change inout parameters in place; in parameters are read only.
 * Operands arrive with their modifiers applied (mod is always null), ranges
 * as int column vectors, and for binary operators with one common precision
 * and kinds and sizes already checked by the server.
 *
 * Ownership: objects in the argument slots belong to the server, which frees
 * the copies it made after the call; an object a module returns (result slot
 * or out parameter) is made with the velm_object_new_* constructors and
 * becomes the server's; a changed-in-place operand keeps its record (replace
 * its arrays with malloc'd ones and free the old). Work arrays are the
 * module's to free before it returns. Everything crossing the boundary is
 * malloc/calloc'd and released with free().
 *
 * Return 0 (or a non-negative count) on success and a negative value on
 * failure, after printing the reason on standard error ("NAME: ..."); the
 * server then fails the statement, adding only "FATAL: function %s failed"
 * or "FATAL: procedure %s failed" for calls. A failing module leaves its
 * operands as they were and leaves the result slot empty (freeing anything
 * it had put there).
 */
typedef struct module_arg {
    velm_object *object;
    modifier *mod; /* always null when it reaches a module */
} module_arg;

typedef int (*module_fn)(int argc, module_arg *argv);

typedef struct unary_op_entry {
    module_fn fn; /* marks the row as present; null ends the table */
    char symbol[64];
    int32_t op;
    int32_t precision_mask;
    int32_t kind_mask;
    const char *format; /* storage-format name; counts only for kind mask 16 */
    int32_t placement;
    int32_t reserved;
} unary_op_entry;

typedef struct binary_op_entry {
    module_fn fn;
    char symbol[64];
    int32_t op;
    int32_t precision_mask;
    int32_t left_kind_mask;
    const char *left_format;
    int32_t right_kind_mask;
    const char *right_format;
    int32_t placement;
    int32_t reserved;
} binary_op_entry;

enum { VELM_MODE_IN = 1, VELM_MODE_OUT = 2, VELM_MODE_INOUT = 3 };

typedef struct signature_param {
    int32_t kind_mask;
    int32_t mode;
    int32_t format_id;
    char format_name[64];
} signature_param;

typedef struct signature {
    char name[64];
    int32_t param_count;
    signature_param *params;
    int32_t result_kind; /* 0 for a procedure */
    int32_t result_format_id;
    char result_format_name[64];
} signature;

typedef struct function_entry {
    module_fn fn;
    char symbol[64];
    char signature_text[1024];
    int32_t reserved;
    signature sig; /* room the server fills in its own copy */
} function_entry;

/* Table rows. The symbol is the entry point's own name, so the two cannot
 * drift apart; a table ends with an empty row ({}). */
/* clang-format off */
#define VELM_UNARY_ROW(fn, op, precisions, kinds, format, placement) \
    {fn, #fn, op, precisions, kinds, format, placement, 0}
#define VELM_BINARY_ROW(fn, op, precisions, left_kinds, left_format, right_kinds, right_format, \
                        placement) \
    {fn, #fn, op, precisions, left_kinds, left_format, right_kinds, right_format, placement, 0}
#define VELM_FUNCTION_ROW(fn, signature_text) {fn, #fn, signature_text, 0, {}}
/* clang-format on */

typedef struct module_impl {
    module_fn fn;
    int32_t placement;
    int32_t reserved;
    char module_name[64];
    char symbol[64];
} module_impl; /* returned by the finders; the caller frees it with free() */

VELM_EXPORT void velm_register_module(const char *name, const unary_op_entry *unary,
                                      const binary_op_entry *binary,
                                      const function_entry *functions,
                                      const function_entry *procedures);
VELM_EXPORT int velm_prefer_module(const char *name);
VELM_EXPORT module_impl *velm_find_unary_op_impl(int op, int precision, int kind, int format_id);
VELM_EXPORT module_impl *velm_find_binary_op_impl(int op, int precision, int left_kind,
                                                  int left_format_id, int right_kind,
                                                  int right_format_id);
VELM_EXPORT module_impl *velm_find_function_impl(const char *name, int argc, const int *kinds);
VELM_EXPORT const signature *velm_find_procedure(const char *name);
VELM_EXPORT module_impl *velm_find_procedure_impl(const char *name);

/* ---- storage formats ------------------------------------------------- */
typedef struct format_proc_table {
    int (*proc_new)(velm_object *object);
    int (*proc_recv)(int sock, velm_object *object);
    int (*proc_send)(int sock, velm_object *object);
    int (*proc_free)(velm_object *object);
    int (*proc_dup)(velm_object *source, velm_object *destination, int copy);
    int (*proc_pconv)(velm_object *object, int precision);
    int (*proc_to_dense)(velm_object *source, velm_object *destination);
    int (*proc_to_crs)(velm_object *source, velm_object *destination);
    int (*proc_assign)(velm_object *destination, clist **lists, int count, velm_object *source,
                       modifier *mod);
    velm_object *(*proc_subscript)(velm_object *object, clist **lists);
    int (*proc_pprint)(FILE *stream, velm_object *object, int indent);
} format_proc_table;

#define VELM_DENSE_FORMAT_NAME "VELM:dense (column major)"
#define VELM_CRS_FORMAT_NAME "VELM:CRS"

/* The dense format's private record: rows*cols elements, column-major. */
typedef struct dense_storage {
    void *values;
} dense_storage;

VELM_EXPORT int velm_register_format(const char *name, const format_proc_table *slots);
VELM_EXPORT const char *velm_find_format_name(int format_id);
VELM_EXPORT const format_proc_table *velm_find_format_proc_table(int format_id);
VELM_EXPORT int velm_find_format_id(const char *name);
VELM_EXPORT int velm_get_number_of_formats(void);

VELM_EXPORT void *velm_dlopen(const char *path);
VELM_EXPORT void *velm_dlsym(void *handle, const char *symbol);
VELM_EXPORT int velm_dlclose(void *handle);
VELM_EXPORT const char *velm_dlerror(void);

/* ---- objects --------------------------------------------------------- */
VELM_EXPORT velm_object *velm_object_new_scalar(int precision);
VELM_EXPORT velm_object *velm_object_new_int(int32_t value);
VELM_EXPORT velm_object *velm_object_new_long(int64_t value);
VELM_EXPORT velm_object *velm_object_new_float(float value);
VELM_EXPORT velm_object *velm_object_new_double(double value);
VELM_EXPORT velm_object *velm_object_new_complex(float re, float im);
VELM_EXPORT velm_object *velm_object_new_double_complex(double re, double im);
VELM_EXPORT velm_object *velm_object_new_vector(int precision, int32_t length);
VELM_EXPORT velm_object *velm_object_new_row_vector(int precision, int32_t length);
VELM_EXPORT velm_object *velm_object_new_column_vector(int precision, int32_t length);
VELM_EXPORT velm_object *velm_object_new_column_vector_from_range(const velm_object *range);
VELM_EXPORT velm_object *velm_object_new_matrix(int precision, int format_id, int32_t rows,
                                                int32_t cols);
VELM_EXPORT velm_object *velm_object_new_cubic_array(int precision, int32_t d0, int32_t d1,
                                                     int32_t d2);
VELM_EXPORT velm_object *velm_object_duplicate(const velm_object *object, int copy);
VELM_EXPORT int velm_object_free(velm_object *object);
VELM_EXPORT void velm_object_pprint(const velm_object *object, int indent);

/* ---- transfer primitives (the current client's socket) ---------------- */
VELM_EXPORT int64_t send_all(int sock, const void *buffer, size_t count, int flags);
VELM_EXPORT int64_t recv_all(int sock, void *buffer, size_t count, int flags);
VELM_EXPORT int send_ack(int sock);
VELM_EXPORT int recv_ack(int sock);
VELM_EXPORT int recv_size(int sock, int32_t *count);
VELM_EXPORT int send_size(int sock, const int32_t *count);
VELM_EXPORT int recv_32_array(int sock, void *items, size_t count, int flags);
VELM_EXPORT int recv_64_array(int sock, void *items, size_t count, int flags);
VELM_EXPORT int send_32_array(int sock, const void *items, size_t count, int flags);
VELM_EXPORT int send_64_array(int sock, const void *items, size_t count, int flags);
VELM_EXPORT void set_endian(int code);
VELM_EXPORT void set_size(int width);
VELM_EXPORT int velm_get_origin(void);

/* ---- variables ------------------------------------------------------- */
VELM_EXPORT void var_add(const char *name, velm_object *object);
VELM_EXPORT velm_object *var_get(const char *name);
VELM_EXPORT void var_free(const char *name);

/* ---- memory policy --------------------------------------------------- */
/* Every allocation whose size comes from outside (the wire, a file, a
 * program) asks the server first. velm_memory_admit(bytes, what) is 1 when
 * bytes more may be allocated now: the request fits in the memory the machine
 * has available at this moment less a reserve, and what the server holds
 * together stays within VELM_MEMORY_LIMIT. Otherwise, and for a negative
 * size, it prints "Error: out of memory (%s: %lld bytes)\n" with what and
 * returns 0. velm_malloc and velm_calloc allocate behind that check (null
 * after the message, also when the allocation itself fails; never null for
 * 0 bytes); release with free(). velm_calloc refuses a product that
 * overflows. */
VELM_EXPORT int velm_memory_admit(int64_t bytes, const char *what);
VELM_EXPORT void *velm_malloc(int64_t bytes, const char *what);
VELM_EXPORT void *velm_calloc(int64_t count, int64_t size, const char *what);

/* ---- clock ----------------------------------------------------------- */
VELM_EXPORT double velm_wtime(void);

#ifdef __cplusplus
}
#endif

#endif
