/*
 * Splits numbered pieces among an OpenMP team, whose closing barrier makes the call wait for all
 * of them.
 */
#include "parallel_loops.h"

#include <omp.h>

namespace velm::detail {

void run_pieces(std::int64_t n, int pieces, int threads, piece_task task, void *context)
{
    if (threads > pieces) threads = pieces;
#pragma omp parallel num_threads(threads)
    {
        const int t = omp_get_thread_num(), team = omp_get_num_threads();
        // Shares follow the actual team size: 10 pieces on 4 threads start at 0, 2, 5 and 7.
        const int first = static_cast<int>(std::int64_t{pieces} * t / team);
        const int last = static_cast<int>(std::int64_t{pieces} * (t + 1) / team);
        for (int p = first; p < last; ++p)
            task(context, p, piece_begin(n, pieces, p), piece_begin(n, pieces, p + 1));
    }
}

} // namespace velm::detail
