#include "core/vector_cache.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct vector_cache_node {
    vector_cache_node *prev;
    vector_cache_node *next;
    velm_object *vector;
};

constexpr int max_entries = 100;
vector_cache_node *head = nullptr; // oldest
vector_cache_node *tail = nullptr; // newest
int vector_cache_size_ = 0;

void unlink(vector_cache_node *n)
{
    (n->prev ? n->prev->next : head) = n->next;
    (n->next ? n->next->prev : tail) = n->prev;
}

void really_free(velm_object *v)
{
    free(v->u.vector.data);
    free(v);
}

} // namespace

extern "C" void vector_cache_init(void)
{
    head = tail = nullptr;
    vector_cache_size_ = 0;
}

extern "C" void vector_cache_finalize(void) {}

namespace velm {

velm_object *vector_cache_take(int precision, int32_t length)
{
    for (vector_cache_node *n = head; n; n = n->next) {
        velm_object *v = n->vector;
        if (v->precision == precision && v->u.vector.length == length) {
            unlink(n);
            free(n);
            --vector_cache_size_;
            printf("vector_cache: %p reused\n", static_cast<void *>(v));
            return v;
        }
    }
    return nullptr;
}

void vector_cache_put(velm_object *vector)
{
    auto *n = static_cast<vector_cache_node *>(malloc(sizeof(vector_cache_node)));
    if (!n) {
        really_free(vector);
        return;
    }
    n->vector = vector;
    n->next = nullptr;
    n->prev = tail;
    (tail ? tail->next : head) = n;
    tail = n;
    if (vector_cache_size_ >= max_entries) {
        vector_cache_node *oldest = head;
        unlink(oldest);
        really_free(oldest->vector);
        free(oldest);
    } else {
        ++vector_cache_size_;
    }
}

int vector_cache_size()
{
    return vector_cache_size_;
}

} // namespace velm
