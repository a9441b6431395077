/* korva internals: passes, kernel sets, radix maps, twiddle tables, aligned
 * memory, executors and the engine's state. Only the engine's own units and
 * its tests include this; the module uses korva.h. */
#ifndef KORVA_INTERNAL_H
#define KORVA_INTERNAL_H

#include "korva.h"

#ifdef __cplusplus
extern "C" {
#endif

/* bit of a kernel set's cpu_mask that asks for 16-byte aligned arrays */
#define KORVA_NEEDS_ALIGNED 0x100000

/* ---- pass kernels ----------------------------------------------------- */
typedef void (*korva_kernel)(korva_complex *src, korva_complex *dst, korva_complex *table,
                             int32_t m, int32_t l);

/* Five kernels of one radix, table form and direction, picked by m:
 * slot 0 any other m, 1 m > 16, 2 m = 1, 3 m = 4, 4 m = 8. */
typedef struct korva_kernel_set {
    korva_kernel slot[5];
} korva_kernel_set;

/* ---- plans ------------------------------------------------------------ */
typedef struct korva_pass {
    korva_kernel kernel;
    int32_t m, l, radix;
} korva_pass;

typedef struct korva_plan_1d korva_plan_1d;

typedef void (*korva_executor_1d)(korva_plan_1d *plan, korva_complex *in, korva_complex *out);
typedef void (*korva_executor)(korva_plan *plan, korva_complex *in, korva_complex *out);

struct korva_plan_1d {
    korva_executor_1d executor;
    korva_complex *in, *out;
    korva_complex *table;
    korva_complex *work;
    int32_t n;
    int32_t log2n;
    int32_t npass;
    uint32_t flags;
    int32_t sign;
    int32_t map;
    int32_t table_type;
    int32_t kset;
    korva_pass *pass;
};

struct korva_plan {
    korva_executor executor;
    korva_complex *in, *out;
    int32_t nx, ny, nz, ld;
    korva_complex **work;
    korva_plan_1d *plan_x, *plan_y, *plan_z;
    /* engine-private, 2-D only: plan_y widened to transform a block of rows
     * at once (null when rows have fewer than four elements) */
    korva_plan_1d *plan_rows;
};

/* ---- kernel set list and radix maps ------------------------------------ */
typedef struct korva_kset {
    int32_t table_type;
    const char *name;
    int32_t cpu_mask;
    int32_t enabled;
    const korva_kernel_set *r4_forward, *r8_forward, *r4_backward, *r8_backward;
} korva_kset;

typedef int (*korva_radix_map)(korva_plan_1d *plan, int k);

extern korva_kset korva_kset_list[];
extern const korva_radix_map korva_map_list[4];

int korva_map448(korva_plan_1d *plan, int k);
int korva_map844(korva_plan_1d *plan, int k);
int korva_map488(korva_plan_1d *plan, int k);
int korva_map884(korva_plan_1d *plan, int k);

/* ---- planner ------------------------------------------------------------ */

void korva_plan_dft_1d_measure(korva_plan_1d *plan);
void korva_plan_dft_1d_estimate(korva_plan_1d *plan);
void korva_use_kset(korva_plan_1d *plan, const korva_kernel_set *r4, const korva_kernel_set *r8);
void korva_counter_clear(void);
void korva_counter_start(void);
int korva_counter_end(void);
void korva_check_cpu(void);
void korva_x86_cpuid(uint32_t leaf, uint32_t regs[4]);

/* ---- twiddle tables and aligned memory ---------------------------------- */
typedef struct korva_table_type {
    const char *name;
    void (*fill)(korva_plan_1d *plan);
} korva_table_type;

extern const korva_table_type korva_table_types[];

typedef struct korva_table_node {
    struct korva_table_node *next, *prev;
    int32_t n;
    int32_t type;
    korva_complex *table;
    int32_t refs;
} korva_table_node;

typedef struct korva_block_node {
    struct korva_block_node *next, *prev;
    void *aligned;
    void *raw;
} korva_block_node;

/* The engine's process-wide state, unsynchronised: the verbose flag, the
 * processor feature word (-1 until checked), the planning counter (-1 when
 * cleared) and the start of the interval it times, the shared twiddle
 * tables and the aligned blocks (each list circular around its sentinel). */
typedef struct korva_engine_state {
    int verbose;
    int cpu;
    int64_t counter;
    int64_t last;
    korva_table_node tables;
    korva_block_node blocks;
} korva_engine_state;

extern korva_engine_state korva_state;

void korva_normal_table(korva_plan_1d *plan);
void korva_fma_table(korva_plan_1d *plan);
korva_complex *korva_table_alloc(int32_t n, int32_t type);
korva_table_node *korva_table_add(int32_t n, int32_t type, korva_complex *table);
void korva_table_free(int32_t n, int32_t type);
void *korva_malloc(size_t size);
void korva_free(void *address);

/* ---- executors ------------------------------------------------------------ */
void korva_execute_dft_1d(korva_plan_1d *plan, korva_complex *in, korva_complex *out);
void korva_execute_inplace_dft_1d(korva_plan_1d *plan, korva_complex *data, korva_complex *scratch);
void korva_execute_dft_2d_bb(korva_plan *plan, korva_complex *in, korva_complex *out);
void korva_execute_dft_2d_bc(korva_plan *plan, korva_complex *in, korva_complex *out);
void korva_execute_dft_2d_cb(korva_plan *plan, korva_complex *in, korva_complex *out);
void korva_execute_dft_2d_cc(korva_plan *plan, korva_complex *in, korva_complex *out);
void korva_execute_dft_2d_preserve(korva_plan *plan, korva_complex *in, korva_complex *out);
void korva_copyin(korva_complex *buffer, const korva_complex *source, int32_t ld, int32_t count);
void korva_copyout(korva_complex *destination, const korva_complex *buffer, int32_t ld,
                   int32_t count);
korva_plan_1d *korva_plan_row_block(const korva_plan_1d *rows, int32_t block);
/* one pass kernel over `count` arrays `stride` elements apart, in one call */
void korva_kernel_batch(korva_kernel kernel, korva_complex *src, korva_complex *dst,
                        korva_complex *table, int32_t m, int32_t l, int32_t count, int32_t stride);
/* work buffers of n elements plus a page of slack, and the start of the
 * scratch inside one for a run with the arrays a and b */
korva_complex *korva_work_alloc(int32_t n);
korva_complex *korva_place_scratch(korva_complex *work, const void *a, const void *b);
void korva_destroy_plan_1d(korva_plan_1d *plan);

/* ---- the 28 pass kernels and the eight kernel sets ------------------------- */
#define KORVA_DECLARE_VARIANTS(prefix)                                                             \
    void korva_##prefix##_f(korva_complex *, korva_complex *, korva_complex *, int32_t, int32_t);  \
    void korva_##prefix##_b(korva_complex *, korva_complex *, korva_complex *, int32_t, int32_t);
KORVA_DECLARE_VARIANTS(r4_n)
KORVA_DECLARE_VARIANTS(r4_o)
KORVA_DECLARE_VARIANTS(r4_u1)
KORVA_DECLARE_VARIANTS(r4_u4)
KORVA_DECLARE_VARIANTS(r4_fma_n)
KORVA_DECLARE_VARIANTS(r4_fma_o)
KORVA_DECLARE_VARIANTS(r4_fma_u1)
KORVA_DECLARE_VARIANTS(r4_fma_u4)
KORVA_DECLARE_VARIANTS(r8_n)
KORVA_DECLARE_VARIANTS(r8_o)
KORVA_DECLARE_VARIANTS(r8_u1)
KORVA_DECLARE_VARIANTS(r8_fma_n)
KORVA_DECLARE_VARIANTS(r8_fma_o)
KORVA_DECLARE_VARIANTS(r8_fma_u1)
#undef KORVA_DECLARE_VARIANTS

extern const korva_kernel_set korva_r4_f, korva_r4_b, korva_r8_f, korva_r8_b;
extern const korva_kernel_set korva_r4_fma_f, korva_r4_fma_b, korva_r8_fma_f, korva_r8_fma_b;

#ifdef __cplusplus
}
#endif

#endif
