// Ownership of blocks from malloc, such as the records the module interface
// hands over for the caller to free.
#pragma once

#include <cstdlib>
#include <memory>

namespace velm {

struct free_deleter {
    void operator()(void *p) const { free(p); }
};

template <class T> using malloc_ptr = std::unique_ptr<T, free_deleter>;

} // namespace velm
