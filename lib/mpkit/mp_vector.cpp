/*
 * Creates, frees and combines vectors element by element. The operations compare lengths before
 * writing, so a mismatch leaves the destination unchanged, and their temporaries have the default
 * precision in force at the call.
 */
#include "mp_vector.h"

#include "mp_scalar.h"

#include <cstdlib>

mp_vector *mp_vector_new(int n)
{
    if (n < 0) return nullptr;
    auto *v = static_cast<mp_vector *>(std::malloc(sizeof(mp_vector)));
    if (v == nullptr) return nullptr;
    v->n = n;
    // One element is requested even for n = 0, because malloc of zero bytes may return null and
    // would look like a failure.
    v->data = static_cast<mpf_t *>(std::malloc(sizeof(mpf_t) * (n > 0 ? n : 1)));
    if (v->data == nullptr) {
        std::free(v);
        return nullptr;
    }
    for (int i = 0; i < n; ++i) mpf_init(v->data[i]);
    return v;
}

int mp_vector_free(mp_vector *v)
{
    if (v == nullptr) return 0;
    // Each float owns its limbs, so they are cleared before the array holding them goes.
    for (int i = 0; i < v->n; ++i) mpf_clear(v->data[i]);
    std::free(v->data);
    std::free(v);
    return 0;
}

int mp_vector_copy(mp_vector *dst, const mp_vector *src)
{
    if (dst->n != src->n) return -1;
    for (int i = 0; i < dst->n; ++i) mpf_set(dst->data[i], src->data[i]);
    return 0;
}

int mp_vector_set(mp_vector *v, mpf_srcptr s)
{
    for (int i = 0; i < v->n; ++i) mpf_set(v->data[i], s);
    return 0;
}

int mp_vector_axpy(mpf_srcptr a, const mp_vector *x, mp_vector *y)
{
    if (x->n != y->n) return -1;
    MpScalar t;
    for (int i = 0; i < y->n; ++i) {
        mpf_mul(t, a, x->data[i]);
        mpf_add(y->data[i], y->data[i], t);
    }
    return 0;
}

int mp_vector_xpay(const mp_vector *x, mpf_srcptr a, mp_vector *y)
{
    if (x->n != y->n) return -1;
    for (int i = 0; i < y->n; ++i) {
        // y is scaled in place before x is added, so x and y must be distinct vectors. With x = 3,
        // a = 2, y = 5 this gives 10, then 13.
        mpf_mul(y->data[i], y->data[i], a);
        mpf_add(y->data[i], y->data[i], x->data[i]);
    }
    return 0;
}

int mp_vector_dot(mpf_ptr result, const mp_vector *x, const mp_vector *y)
{
    if (x->n != y->n) return -1;
    MpScalar sum;
    MpScalar t;
    for (int i = 0; i < x->n; ++i) {
        mpf_mul(t, x->data[i], y->data[i]);
        mpf_add(sum, sum, t);
    }
    // The sum is built in a local and stored last, so result may even be an element of x or y.
    mpf_set(result, sum);
    return 0;
}

int mp_vector_norm2(mpf_ptr result, const mp_vector *x)
{
    MpScalar square;
    // The return code needs no check: a vector always matches its own length.
    mp_vector_dot(square, x, x);
    mpf_sqrt(result, square);
    return 0;
}
