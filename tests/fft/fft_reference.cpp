/*
 * Computes transforms by direct summation in long double and measures how far a result lies from
 * them. A table of roots is built once per transform, and each bin walks through it by index.
 * dft_error does this for a sample of bins, naive_dft for the full length. select_combination
 * instead changes an existing plan so that its radix map, twiddle table and kernels fit together.
 */
#include "fft_reference.h"

#include <cmath>
#include <random>

Signal random_signal(long n, uint64_t seed)
{
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Signal s(static_cast<size_t>(n));
    for (Complex &c : s) c = Complex(u(gen), u(gen));
    return s;
}

std::vector<LongComplex> roots(long n, int sign)
{
    const long double two_pi = 6.283185307179586476925286766559L;
    std::vector<LongComplex> w(static_cast<size_t>(n));
    for (long q = 0; q < n; ++q) {
        // Each angle is computed from q itself, so rounding does not build up along the table. For
        // n = 4 and q = 1, sign -1 gives about -i.
        long double a = two_pi * static_cast<long double>(q) / static_cast<long double>(n);
        w[q] = LongComplex(cosl(a), (sign < 0 ? -1 : 1) * sinl(a));
    }
    return w;
}

LongComplex dft_bin(const Signal &x, const std::vector<LongComplex> &w, long f)
{
    const long n = static_cast<long>(x.size());
    LongComplex sum = 0;
    long q = 0;
    for (long t = 0; t < n; ++t) {
        sum += LongComplex(x[t].real(), x[t].imag()) * w[q];
        // q stays equal to f * t mod n. One subtraction is enough because f must be below n: with
        // n = 8 and f = 3 it runs 0, 3, 6, 1, 4, 7, 2, 5.
        q += f;
        if (q >= n) q -= n;
    }
    return sum;
}

std::vector<long> checked_bins(long n)
{
    std::vector<long> bins;
    // For n = 2048 the step is 32, which gives 64 bins; 1, 3, 1025 and 2047 are added below.
    const long step = n <= 1024 ? 1 : n / 64;
    for (long f = 0; f < n; f += step) bins.push_back(f);
    if (step > 1) // odd bins too, and the last one
        for (long f : {1L, 3L, n / 2 + 1, n - 1}) bins.push_back(f);
    return bins;
}

double dft_error(const Signal &x, const Signal &y, int sign)
{
    const long n = static_cast<long>(x.size());
    const std::vector<LongComplex> w = roots(n, sign);
    long double err = 0, ref = 0;
    for (long f : checked_bins(n)) {
        LongComplex r = dft_bin(x, w, f);
        err += std::norm(LongComplex(y[f].real(), y[f].imag()) - r);
        ref += std::norm(r);
    }
    // With an all-zero reference the absolute error is returned, which avoids dividing by zero.
    return ref == 0 ? static_cast<double>(sqrtl(err)) : static_cast<double>(sqrtl(err / ref));
}

double relative_difference(const Signal &a, const Signal &b)
{
    // b is the reference that scales the result, so the order of arguments matters. b must be at
    // least as long as a.
    long double err = 0, ref = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        err += std::norm(LongComplex(a[i].real(), a[i].imag()) -
                         LongComplex(b[i].real(), b[i].imag()));
        ref += std::norm(LongComplex(b[i].real(), b[i].imag()));
    }
    return ref == 0 ? static_cast<double>(sqrtl(err)) : static_cast<double>(sqrtl(err / ref));
}

Signal naive_dft(const Signal &x, int sign)
{
    const long n = static_cast<long>(x.size());
    const std::vector<LongComplex> w = roots(n, sign);
    Signal y(x.size());
    for (long f = 0; f < n; ++f) {
        LongComplex r = dft_bin(x, w, f);
        y[f] = Complex(static_cast<double>(r.real()), static_cast<double>(r.imag()));
    }
    return y;
}

bool select_combination(korva_plan_1d *plan, int row, int map)
{
    // Tried first, so that a refused map returns before the table or the kernels are exchanged.
    if (korva_map_list[map](plan, plan->log2n) != 0) return false;
    const korva_kset &set = korva_kset_list[row];
    if (set.table_type != plan->table_type) {
        // Needs the old table type, which is why table_type is updated last.
        korva_table_free(plan->n, plan->table_type);
        korva_complex *table = korva_table_alloc(plan->n, set.table_type);
        if (table == nullptr) {
            // No table was handed out, so one is built. fill receives just the plan, so
            // plan->table must be set before it, and the table is registered once filled.
            plan->table = static_cast<korva_complex *>(
                korva_malloc(sizeof(korva_complex) * static_cast<size_t>(plan->n)));
            korva_table_types[set.table_type].fill(plan);
            korva_table_add(plan->n, set.table_type, plan->table);
        } else {
            plan->table = table;
        }
        plan->table_type = set.table_type;
    }
    plan->kset = row;
    plan->map = map;
    // Installed even when the table type is unchanged, since the kernels depend on the row and the
    // direction.
    if (plan->sign == -1)
        korva_use_kset(plan, set.r4_forward, set.r8_forward);
    else
        korva_use_kset(plan, set.r4_backward, set.r8_backward);
    return true;
}
