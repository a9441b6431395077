/*
 * Holds freed vectors in a list from oldest to newest so that a later request for the same
 * precision and length can skip an allocation. Putting appends at the tail and then evicts from
 * the head until both limits hold; taking unlinks the first match and passes ownership to the
 * caller. The entry count and byte total must change along with the list.
 */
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
// Only small vectors are kept, and not too many bytes of them: a large
// temporary goes back to the system as soon as it is freed.
constexpr int64_t max_entry_bytes = (int64_t)1 << 20;
constexpr int64_t max_total_bytes = (int64_t)64 << 20;
vector_cache_node *head = nullptr; // oldest
vector_cache_node *tail = nullptr; // newest
int vector_cache_size_ = 0;
int64_t vector_cache_bytes_ = 0;

// A null neighbour means the node is at an end, so head or tail moves instead. The counters are
// left to the caller.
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

int64_t bytes_of(const velm_object *v)
{
    return (int64_t)v->u.vector.length * velm_element_size(v->precision);
}

// Needs a non-empty list. The size is subtracted before the vector is freed because it is computed
// from the vector's own fields.
void drop_oldest()
{
    vector_cache_node *oldest = head;
    unlink(oldest);
    --vector_cache_size_;
    vector_cache_bytes_ -= bytes_of(oldest->vector);
    really_free(oldest->vector);
    free(oldest);
}

} // namespace

extern "C" void vector_cache_init(void)
{
    head = tail = nullptr;
    vector_cache_size_ = 0;
    vector_cache_bytes_ = 0;
}

extern "C" void vector_cache_finalize(void) {}

namespace velm {

velm_object *vector_cache_take(int precision, int32_t length)
{
    for (vector_cache_node *n = head; n; n = n->next) {
        velm_object *v = n->vector;
        // The kind is not compared, and the elements keep their old values.
        if (v->precision == precision && v->u.vector.length == length) {
            unlink(n);
            free(n);
            --vector_cache_size_;
            vector_cache_bytes_ -= bytes_of(v);
            printf("vector_cache: %p reused\n", static_cast<void *>(v));
            return v;
        }
    }
    return nullptr;
}

void vector_cache_put(velm_object *vector)
{
    const int64_t bytes = bytes_of(vector);
    // Exactly 1 MiB is still kept, for example 131072 doubles.
    if (bytes > max_entry_bytes) {
        really_free(vector);
        return;
    }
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
    ++vector_cache_size_;
    vector_cache_bytes_ += bytes;
    while (vector_cache_size_ > max_entries || vector_cache_bytes_ > max_total_bytes) drop_oldest();
}

int64_t vector_cache_release()
{
    // Read first, since the loop brings the total down to zero.
    const int64_t bytes = vector_cache_bytes_;
    while (head) drop_oldest();
    return bytes;
}

int vector_cache_size()
{
    return vector_cache_size_;
}

int64_t vector_cache_bytes()
{
    return vector_cache_bytes_;
}

} // namespace velm
