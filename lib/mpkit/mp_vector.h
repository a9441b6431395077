// Vectors of GNU MP floats and the vector operations of the Krylov solvers.
// Every element is created at the default precision in force when the vector
// is made; assignments round to the destination's precision.
#pragma once

#include <gmp.h>

struct mp_vector {
    int n;       // length
    mpf_t *data; // n floats
};

// A new vector of n zeros, or null when n is negative or memory runs out.
mp_vector *mp_vector_new(int n);
// Releases v and its elements (null is allowed); 0.
int mp_vector_free(mp_vector *v);

// The operations return 0, or -1 when the lengths differ.
int mp_vector_copy(mp_vector *dst, const mp_vector *src);           // dst = src
int mp_vector_set(mp_vector *v, mpf_srcptr s);                      // v[i] = s
int mp_vector_axpy(mpf_srcptr a, const mp_vector *x, mp_vector *y); // y = y + a x
int mp_vector_xpay(const mp_vector *x, mpf_srcptr a, mp_vector *y); // y = x + a y
int mp_vector_dot(mpf_ptr result, const mp_vector *x, const mp_vector *y);
int mp_vector_norm2(mpf_ptr result, const mp_vector *x);
