/* korva: power-of-two FFT engine of radix-4 and radix-8 passes.
 *
 * Complex values are two doubles, real part first. The forward transform
 * (sign -1) uses exp(-2 pi i f t / n), the backward one exp(+2 pi i f t / n);
 * neither scales. All state is process-wide and unsynchronised.
 */
#ifndef KORVA_H
#define KORVA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef double korva_complex[2];

/* ---- planner flags ---------------------------------------------------- */
#define KORVA_UNALIGNED 0x2
#define KORVA_PRESERVE_INPUT 0x10
#define KORVA_ESTIMATE 0x40
#define KORVA_NO_SSE2 0x20000
#define KORVA_VERBOSE 0x100000
#define KORVA_INPLACE 0x200000

/* ---- plans ------------------------------------------------------------ */
typedef struct korva_plan korva_plan;

/* A plan for n points (a power of two) from in to out; sign -1 forward, +1
 * backward. Null when it cannot be made. */
korva_plan *korva_plan_dft_1d(int32_t n, korva_complex *in, korva_complex *out, int sign,
                              uint32_t flags);
/* A plan for an nx-by-ny column-major matrix with leading dimension ld. */
korva_plan *korva_plan_dft_2d(int32_t nx, int32_t ny, int32_t ld, korva_complex *in,
                              korva_complex *out, int sign, uint32_t flags);
/* Runs a plan on arrays of its shape (not necessarily the planned ones). */
void korva_execute_dft(korva_plan *plan, korva_complex *in, korva_complex *out);
void korva_destroy_plan(korva_plan *plan);
/* Seconds from the engine's high-resolution clock. */
double korva_get_wtime(void);

#ifdef __cplusplus
}
#endif

#endif
