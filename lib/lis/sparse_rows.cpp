/*
 * Transposes a row matrix by a counting sort and makes room in factors that grow entry by entry.
 * Both functions pass the admission check before they allocate.
 */
#include "sparse_rows.h"

#include <algorithm>
#include <climits>
#include <new>

#include "memory_check.h"

namespace lis {

owned_rows transpose(const csr_view &A, const char *what)
{
    const int n = A.n;
    const int64_t entries = A.ptr[n];
    admit(entries, sizeof(int) + sizeof(double), what);
    admit(int64_t{n} + 1, 2 * sizeof(int), what); // ptr and the fill positions
    owned_rows t;
    t.n = n;
    t.ptr.assign(static_cast<std::size_t>(n) + 1, 0);
    t.col.resize(static_cast<std::size_t>(entries));
    t.val.resize(static_cast<std::size_t>(entries));
    for (int64_t k = 0; k < entries; ++k) ++t.ptr[A.col[k] + 1];
    // Turns counts into row starts: counts 2, 0, 1 give ptr 0, 2, 2, 3.
    for (int j = 0; j < n; ++j) t.ptr[j + 1] += t.ptr[j];
    std::vector<int> next(t.ptr.begin(), t.ptr.end() - 1);
    // Visiting the rows of A in ascending order is what leaves each output row sorted.
    for (int i = 0; i < n; ++i)
        for (int k = A.ptr[i]; k < A.ptr[i + 1]; ++k) {
            const int at = next[A.col[k]]++;
            t.col[at] = i;
            t.val[at] = A.val[k];
        }
    return t;
}

void reserve_entry(owned_rows &rows, int64_t minimum, const char *what)
{
    const int64_t size = static_cast<int64_t>(rows.col.size());
    if (size < static_cast<int64_t>(rows.col.capacity())) return;
    if (size >= INT_MAX - 1) throw std::bad_alloc();
    // With minimum 5000, a full array of 3000 grows to 6000; an empty one gets at least 1024. The
    // cap keeps positions within the int row pointers.
    const int64_t room = std::clamp<int64_t>(std::max(2 * size, minimum), 1024, INT_MAX - 1);
    admit(room - size, sizeof(int) + sizeof(double), what);
    rows.col.reserve(static_cast<std::size_t>(room));
    rows.val.reserve(static_cast<std::size_t>(room));
}

} // namespace lis
