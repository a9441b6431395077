// Arrays for an in-process yardstick from the server's allocator, so that
// they lie on the same kind of pages as the arrays the server solves on:
// its large blocks go on transparent huge pages, which alone makes a
// memory-bound solve several per cent faster than on 4 KiB pages.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

// The server's allocator (the whole server header would clash with the
// client library's in a program that uses both).
extern "C" void *velm_malloc(int64_t bytes, const char *what);

namespace velmbench {

struct free_block {
    void operator()(void *p) const { std::free(p); }
};

template <class T> using server_block = std::unique_ptr<T[], free_block>;

// A copy of v in a block from velm_malloc (ends the program when refused).
template <class T> server_block<T> server_copy(const std::vector<T> &v)
{
    auto *p = static_cast<T *>(velm_malloc((int64_t)(v.size() * sizeof(T)), "benchmark array"));
    if (!p) std::exit(1);
    std::memcpy(p, v.data(), v.size() * sizeof(T));
    return server_block<T>(p);
}

} // namespace velmbench
