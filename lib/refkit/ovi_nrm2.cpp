// Euclidean norm by a running scaled sum of squares, which neither
// overflows for huge elements nor underflows for tiny ones. A large vector
// is taken in fixed blocks whose (scale, sum) pairs are merged in order.
#include <cmath>

#include "ovi_kit.h"
#include "parallel_loops.h"

namespace {

// The norm is scale * sqrt(ssq).
struct scaled_squares {
    double scale = 0.0;
    double ssq = 1.0;
};

scaled_squares accumulate(const double *x, std::int64_t begin, std::int64_t end)
{
    double scale = 0.0;
    double ssq = 1.0;
    for (std::int64_t i = begin; i < end; ++i) {
        if (x[i] == 0.0) continue;
        const double t = std::fabs(x[i]);
        if (scale < t) {
            const double ratio = scale / t;
            ssq = 1.0 + ssq * ratio * ratio;
            scale = t;
        } else {
            const double ratio = t / scale;
            ssq += ratio * ratio;
        }
    }
    return {scale, ssq};
}

scaled_squares merge(scaled_squares a, scaled_squares b)
{
    if (b.scale == 0.0) return a;
    if (a.scale == 0.0) return b;
    if (a.scale < b.scale) {
        const double ratio = a.scale / b.scale;
        return {b.scale, b.ssq + a.ssq * ratio * ratio};
    }
    const double ratio = b.scale / a.scale;
    return {a.scale, a.ssq + b.ssq * ratio * ratio};
}

} // namespace

extern "C" double ovi_nrm2(int n, const double *x)
{
    const scaled_squares s = velm::blocked_reduce<scaled_squares>(
        n, [=](std::int64_t b, std::int64_t e) { return accumulate(x, b, e); }, merge);
    return s.scale * std::sqrt(s.ssq);
}
