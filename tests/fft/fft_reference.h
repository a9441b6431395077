// Test helpers for the FFT engine: random complex data, the discrete Fourier
// transform summed directly in long double, error measures, and a way to pin
// a 1-D plan to one kernel set and radix map.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "korva_internal.h"

using Complex = std::complex<double>;
using LongComplex = std::complex<long double>;

// A complex array in the engine's layout, 16-byte aligned by the allocator.
using Signal = std::vector<Complex>;

inline korva_complex *as_korva(Signal &s)
{
    return reinterpret_cast<korva_complex *>(s.data());
}

Signal random_signal(long n, uint64_t seed);

// exp(sign 2 pi i q / n) for q = 0 .. n-1, in long double.
std::vector<LongComplex> roots(long n, int sign);

// Bin f of the transform of x with the given roots.
LongComplex dft_bin(const Signal &x, const std::vector<LongComplex> &w, long f);

// The bins of x's transform that a test checks: all of them up to 1024
// points, an evenly spread sample beyond.
std::vector<long> checked_bins(long n);

// sqrt(sum |y - ref|^2 / sum |ref|^2) over the checked bins, with ref the
// direct transform of x.
double dft_error(const Signal &x, const Signal &y, int sign);

// The same measure between two arrays in full.
double relative_difference(const Signal &a, const Signal &b);

// The direct transform of x in full.
Signal naive_dft(const Signal &x, int sign);

// Points a planned 1-D plan of length >= 4 at kernel-set row `row` and radix
// map `map` as the planner would have; false when the map refuses the length.
bool select_combination(korva_plan_1d *plan, int row, int map);
