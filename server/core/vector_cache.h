// Recycles freed row and column vectors: at most 100 of at most 1 MiB each
// and 64 MiB together, oldest reused first.
#pragma once

#include "velm/velm.h"

extern "C" {
void vector_cache_init(void);
void vector_cache_finalize(void);
}

namespace velm {
// A cached vector of that precision and length, removed from the cache, or null.
velm_object *vector_cache_take(int precision, int32_t length);
// Hands a freed vector to the cache; a vector above 1 MiB is really freed at
// once, and the oldest entries go while the cache holds more than 100
// vectors or more than 64 MiB.
void vector_cache_put(velm_object *vector);
// Really frees every cached vector; the element bytes released.
int64_t vector_cache_release();
int vector_cache_size();
int64_t vector_cache_bytes(); // element bytes held by the cached vectors
} // namespace velm
