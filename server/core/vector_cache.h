// Recycles freed row and column vectors: at most 100, oldest reused first.
#pragma once

#include "velm/velm.h"

extern "C" {
void vector_cache_init(void);
void vector_cache_finalize(void);
}

namespace velm {
// A cached vector of that precision and length, removed from the cache, or null.
velm_object *vector_cache_take(int precision, int32_t length);
// Hands a freed vector to the cache; really frees the oldest beyond 100.
void vector_cache_put(velm_object *vector);
int vector_cache_size();
} // namespace velm
