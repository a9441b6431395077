// The levels of smoothed-aggregation multigrid: compressed-row matrices the
// library owns, and the steps that build one level from the next finer one.
// Every array sized from the matrix is admitted before it is taken.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "kernels.h"

namespace lis::saamg {

// Leaves new elements uninitialised: the arrays of a level are written in
// full right after they are taken, on the compute threads for large ones.
template <class T> struct uninitialised : std::allocator<T> {
    template <class U> struct rebind {
        using other = uninitialised<U>;
    };
    using std::allocator<T>::allocator;
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

struct sparse {
    int rows = 0;
    int cols = 0;
    std::vector<int> ptr;
    std::vector<int, uninitialised<int>> col;
    std::vector<double, uninitialised<double>> val;

    csr_view view() const { return {rows, ptr.data(), col.data(), val.data()}; }
};

// The transpose of the rows-by-cols matrix A.
sparse transpose(const csr_view &A, int cols);
// A*B, B with cols columns.
sparse product(const csr_view &A, const csr_view &B, int cols);

// The diagonal of A, repeated entries summed.
std::vector<double> diagonal(const csr_view &A);

// Aggregates of the strength graph: j is strongly connected to i when
// a_ij^2 > theta^2 |a_ii a_jj|; with At given, a strong a_ji connects them too.
// Returns the aggregate of each row (-1 for a row without strong
// connections, which stays out of the coarse space) and sets count.
std::vector<int> aggregate(const csr_view &A, const csr_view *At, const std::vector<double> &d,
                           double theta, int &count);

// (I - w D^-1 A) T for the tentative prolongator T that maps aggregate c to
// its rows, normalised, with w = 4 / (3 rho) and rho the spectral radius of
// D^-1 A as power steps estimate it.
sparse smoothed_prolongator(const csr_view &A, const std::vector<double> &d,
                            const std::vector<int> &agg, int count);

} // namespace lis::saamg
