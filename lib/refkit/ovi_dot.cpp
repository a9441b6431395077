// Inner product, summed strictly from the first element upwards so that
// results do not depend on the vector length's alignment or the compiler; a
// large vector in fixed blocks, each summed so, then the blocks in order.
#include "ovi_kit.h"
#include "parallel_loops.h"

extern "C" double ovi_dot(int n, const double *x, const double *y)
{
    return velm::blocked_sum(n, [=](std::int64_t b, std::int64_t e) {
        double sum = 0.0;
        for (std::int64_t i = b; i < e; ++i) sum += x[i] * y[i];
        return sum;
    });
}
