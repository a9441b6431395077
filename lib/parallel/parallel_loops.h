// Memory-bound loops over the compute threads. A loop over fewer than
// parallel_min_elements elements runs on the calling thread exactly as a
// plain loop would; a larger one is cut into contiguous ranges, one per
// thread. Reductions over large operands add fixed blocks, whose bounds
// depend on the length alone, in block order, so their results are the same
// bits for every thread count.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "compute_threads.h"

namespace velm {

// Below this many elements (vector entries, matrix rows) a loop stays on
// one thread. Waking the team and waiting for its slowest member costs a
// few microseconds on a quiet machine (even 20000 elements gain there) but
// far more on a busy one, where smaller operands then lose.
inline constexpr std::int64_t parallel_min_elements = 131072;

// Blocks of a large reduction: divisible by the usual thread counts, so
// that the threads get equal shares.
inline constexpr int reduction_blocks = 240;

constexpr bool is_large(std::int64_t n)
{
    return n >= parallel_min_elements;
}

// Start of piece p of `pieces` over [0, n), on a multiple of 8 elements
// (64 bytes of doubles) so that neighbouring pieces share no cache line of
// a written array; piece `pieces` starts at n.
inline std::int64_t piece_begin(std::int64_t n, int pieces, int p)
{
    if (p >= pieces) return n;
    return (n * p / pieces) & ~std::int64_t{7};
}

namespace detail {
using piece_task = void (*)(void *context, int piece, std::int64_t begin, std::int64_t end);
// Runs task on every piece of [0, n), consecutive pieces on each of up to
// `threads` threads; returns when all are done.
void run_pieces(std::int64_t n, int pieces, int threads, piece_task task, void *context);

// Runs task on the reduction_blocks fixed blocks of [0, n), on the compute
// threads.
inline void run_blocks(std::int64_t n, piece_task task, void *context)
{
    const int threads = compute_threads();
    if (threads <= 1) {
        for (int p = 0; p < reduction_blocks; ++p)
            task(context, p, piece_begin(n, reduction_blocks, p),
                 piece_begin(n, reduction_blocks, p + 1));
    } else {
        run_pieces(n, reduction_blocks, threads, task, context);
    }
}
} // namespace detail

// The threads a loop over n elements runs on.
inline int threads_for(std::int64_t n)
{
    return is_large(n) ? compute_threads() : 1;
}

// body(piece, begin, end) over `threads` contiguous ranges that cover
// [0, n), piece p on the p-th range, at once on up to `threads` threads;
// body(0, 0, n) on the calling thread for one thread.
template <class Body> void for_pieces(std::int64_t n, int threads, Body &&body)
{
    if (threads <= 1 || n <= 1) {
        body(0, std::int64_t{0}, n);
        return;
    }
    using B = std::remove_reference_t<Body>;
    detail::run_pieces(
        n, threads, threads,
        [](void *context, int piece, std::int64_t begin, std::int64_t end) {
            (*static_cast<B *>(context))(piece, begin, end);
        },
        &body);
}

// body(begin, end) over contiguous ranges that cover [0, n), at once on up
// to `threads` threads; body(0, n) on the calling thread for one thread.
template <class Body> void for_ranges(std::int64_t n, int threads, Body &&body)
{
    for_pieces(n, threads,
               [&body](int, std::int64_t begin, std::int64_t end) { body(begin, end); });
}

// The same with the threads for n elements: body(0, n) when n is small.
template <class Body> void for_ranges(std::int64_t n, Body &&body)
{
    for_ranges(n, threads_for(n), std::forward<Body>(body));
}

// body(begin, end) over the fixed blocks of a large [0, n) (bounds from n
// alone, as in the reductions), the blocks worked on by the compute
// threads; body(0, n) on the calling thread when n is small.  For work
// whose result depends on where the ranges are cut.
template <class Body> void for_blocks(std::int64_t n, Body &&body)
{
    if (!is_large(n)) {
        body(std::int64_t{0}, n);
        return;
    }
    using B = std::remove_reference_t<Body>;
    const auto task = [](void *context, int, std::int64_t begin, std::int64_t end) {
        (*static_cast<B *>(context))(begin, end);
    };
    detail::run_blocks(n, task, &body);
}

// The reduction of block(begin, end) -> T over [0, n): block(0, n) itself
// when n is small; else combine(a, b) over the fixed blocks in block order,
// the blocks worked on by the compute threads.
template <class T, class Block, class Combine>
T blocked_reduce(std::int64_t n, Block &&block, Combine &&combine)
{
    if (!is_large(n)) return block(std::int64_t{0}, n);
    T partial[reduction_blocks];
    struct job {
        Block &block;
        T *partial;
    } work{block, partial};
    const auto task = [](void *context, int piece, std::int64_t begin, std::int64_t end) {
        job &w = *static_cast<job *>(context);
        w.partial[piece] = w.block(begin, end);
    };
    detail::run_blocks(n, task, &work);
    T result = partial[0];
    for (int p = 1; p < reduction_blocks; ++p) result = combine(result, partial[p]);
    return result;
}

// A sum of block(begin, end) over [0, n), blocked as in blocked_reduce.
template <class Block> double blocked_sum(std::int64_t n, Block &&block)
{
    return blocked_reduce<double>(n, std::forward<Block>(block),
                                  [](double a, double b) { return a + b; });
}

// y := x for n doubles (n <= 0 copies nothing).
inline void copy_doubles(std::int64_t n, const double *x, double *y)
{
    if (n <= 0) return;
    for_ranges(n, [=](std::int64_t b, std::int64_t e) {
        std::memcpy(y + b, x + b, sizeof(double) * static_cast<std::size_t>(e - b));
    });
}

} // namespace velm
