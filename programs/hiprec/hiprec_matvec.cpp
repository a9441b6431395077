// Self-check of the multi-precision kit's vector operations and products:
// each step prints what it does, the expected result and the computed one.
#include "mp_crs.h"
#include "mp_owned.h"
#include "mp_scalar.h"

#include <cstdio>

namespace {

void print_vector(const char *name, const mp_vector *v)
{
    for (int i = 0; i < v->n; ++i) gmp_printf("%s[%d] = %Fe\n", name, i, v->data[i]);
}

void print_matrix(const char *name, const mp_crs *A)
{
    for (int i = 0; i < A->rows; ++i)
        for (int k = A->ptr[i]; k < A->ptr[i + 1]; ++k)
            gmp_printf("%s[%d,%d] = %Fe\n", name, i, A->index[k], A->value[k]);
}

// The lower Hessenberg-like test matrix 11; 21 22; 32 33; 41 43 44.
MpCrsPtr make_test_matrix()
{
    constexpr int order = 4;
    constexpr int entries = 8;
    constexpr long values[entries] = {11, 21, 22, 32, 33, 41, 43, 44};
    constexpr int columns[entries] = {0, 0, 1, 1, 2, 0, 2, 3};
    constexpr int row_starts[order + 1] = {0, 1, 3, 5, 8};
    MpCrsPtr A(mp_crs_new(order, order, entries));
    if (!A) return A;
    for (int k = 0; k < entries; ++k) {
        mpf_set_si(A->value[k], values[k]);
        A->index[k] = columns[k];
    }
    for (int i = 0; i <= order; ++i) A->ptr[i] = row_starts[i];
    return A;
}

} // namespace

int main()
{
    MpVectorPtr x(mp_vector_new(4));
    MpVectorPtr y(mp_vector_new(4));
    MpCrsPtr A = make_test_matrix();
    if (!x || !y || !A) {
        std::fputs("hiprec_matvec: out of memory\n", stderr);
        return -1;
    }
    MpScalar zero, one(1), s(-2), d;

    std::puts("> x = {1, 2, 3, 4}");
    for (int i = 0; i < x->n; ++i) mpf_set_si(x->data[i], i + 1);
    print_vector("x", x.get());

    std::puts("> y = -x\nexpect: {-1, -2, -3, -4}");
    for (int i = 0; i < y->n; ++i) mpf_neg(y->data[i], x->data[i]);
    print_vector("y", y.get());

    std::puts("> y = x - 2 * y\nexpect: {3, 6, 9, 12}");
    mp_vector_xpay(x.get(), s, y.get());
    print_vector("y", y.get());

    mp_vector_dot(d, x.get(), y.get());
    gmp_printf("> dot = x' * y\nexpect: 90\n%Fe\n", static_cast<mpf_srcptr>(d));

    std::puts("> A = | 11          |\n"
              "      | 21 22       |\n"
              "      |    32 33    |\n"
              "      | 41    43 44 |");
    print_matrix("A", A.get());

    std::puts("> y = A * x\nexpect: {11, 65, 163, 346}");
    mp_crs_matvec(one, A.get(), x.get(), zero, y.get());
    print_vector("y", y.get());

    std::puts("> y = A' * x\nexpect: {217, 140, 271, 176}");
    mp_crs_tmatvec(one, A.get(), x.get(), zero, y.get());
    print_vector("y", y.get());
    return 0;
}
