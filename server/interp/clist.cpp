// Index lists: the positions one subscript dimension selects, as a chain of
// points and ranges whose open bounds take the list's defaults when read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/names.h"
#include "velm/velm.h"

namespace {

// Builds, combines and reads index lists. Each node keeps its bounds as given, with a negative
// bound meaning open, and every reader that needs real positions resolves them through
// effective_start and effective_end at that moment. Lengths are summed in 64 bits through
// node_length. Lists are built either node by node through the append functions or in bulk through
// list_builder, which clist_compress and clist_duplicate use. clist_sublist expands two lists,
// picks positions from one by the other and compresses the result. A caller that relies on open
// bounds must set the defaults before reading.
int32_t effective_start(const clist *list, const clist_node *node)
{
    return node->start < 0 ? list->default_start : node->start;
}

// Zero is a real position, so just negative ends count as open and take the default.
int32_t effective_end(const clist *list, const clist_node *node)
{
    return node->end < 0 ? list->default_end : node->end;
}

// Positions a node contributes; a range whose end lies below its start
// contributes none, so no count ever goes negative.
int64_t node_length(const clist *list, const clist_node *node)
{
    if (node->kind == CLIST_POINT) return 1;
    // Both bounds are inclusive, so 2:5 counts 4. The subtraction is done in 64 bits because 0 up
    // to the largest int32_t gives a count that no longer fits in 32. A fully open range read with
    // the defaults still at -1 runs from -1 to -1 and counts as one position, of value -1.
    const int64_t count = int64_t(effective_end(list, node)) - effective_start(list, node) + 1;
    return count > 0 ? count : 0;
}

int64_t total_length(const clist *list)
{
    int64_t total = 0;
    for (const clist_node *node = list->first; node; node = node->next)
        total += node_length(list, node);
    return total;
}

// calloc leaves next null, which is what ends the chain once the node is linked. For a point the
// end is passed as 0 and is not read afterwards.
clist_node *new_node(int32_t kind, int32_t start, int32_t end)
{
    auto *node = static_cast<clist_node *>(calloc(1, sizeof(clist_node)));
    if (!node) return nullptr;
    node->kind = kind;
    node->start = start;
    node->end = end;
    return node;
}

// Returns the address of the null link that ends the chain, so appending to an empty list (the
// link is list->first) and to a filled one is the same assignment. The walk costs time linear in
// the list's length.
clist_node **tail_link(clist *list)
{
    clist_node **link = &list->first;
    while (*link) link = &(*link)->next;
    return link;
}

// Appends runs of consecutive ascending positions, keeping the tail at hand
// so that a long array compresses in linear time.
class list_builder {
public:
    // The list must not be appended to by other means while the builder is in use, or tail_ would
    // no longer be the last link.
    explicit list_builder(clist *list) : tail_(tail_link(list)) {}

    bool add_point(int32_t position) { return link(new_node(CLIST_POINT, position, 0)); }
    bool add_range(int32_t start, int32_t end) { return link(new_node(CLIST_RANGE, start, end)); }

private:
    // Takes the result of new_node directly, so a failed allocation shows up here as null and
    // leaves the list as it was. Nodes linked earlier belong to the list and go with clist_free.
    bool link(clist_node *node)
    {
        if (!node) return false;
        *tail_ = node;
        tail_ = &node->next;
        return true;
    }

    clist_node **tail_;
};

// Runs of three or more become one range, shorter ones single points: 4,5,6 is stored as 4:6,
// while 4,5 stays two points. Callers pass non-negative bounds with first <= last, so the
// difference cannot overflow.
bool add_run(list_builder &builder, int32_t first, int32_t last)
{
    if (last - first >= 2) return builder.add_range(first, last);
    // The counter is 64 bits wide so that the loop can step past a last equal to the largest
    // int32_t and end.
    for (int64_t p = first; p <= last; ++p)
        if (!builder.add_point(int32_t(p))) return false;
    return true;
}

// Every position of the list in order; false (after the memory policy's
// message) when they cannot be held.
bool positions_of(const clist *list, std::vector<int32_t> &positions)
{
    const int64_t length = total_length(list);
    // The policy is asked before the reserve, which may still throw std::bad_alloc; clist_sublist
    // catches that.
    if (!velm_memory_admit(length * int64_t(sizeof(int32_t)), "index list")) return false;
    positions.reserve(size_t(length));
    for (const clist_node *node = list->first; node; node = node->next) {
        if (node->kind == CLIST_POINT) {
            positions.push_back(node->start);
            continue;
        }
        const int32_t start = effective_start(list, node), end = effective_end(list, node);
        for (int64_t p = start; p <= end; ++p) positions.push_back(int32_t(p));
    }
    return true;
}

// Reads s as 0-based indices into the positions of c. With c = 5:8 and s = 1,3 the outer positions
// are 5,6,7,8, the kept ones 6 and 8, and the result holds two points. The new list comes from
// clist_compress, so its defaults are -1 whatever those of c were.
clist *sublist(const clist *c, const clist *s)
{
    std::vector<int32_t> outer, selector;
    if (!positions_of(c, outer) || !positions_of(s, selector)) return nullptr;
    const size_t m = outer.size() < selector.size() ? outer.size() : selector.size();
    std::vector<int32_t> kept;
    kept.reserve(m);
    for (size_t j = 0; j < m; ++j) {
        const int32_t index = selector[j];
        // An index that falls outside c selects nothing and is passed over without a message.
        if (index < 0 || size_t(index) >= outer.size()) continue;
        // Open bounds read without defaults can put -1 among the outer positions; such entries are
        // left out.
        if (outer[size_t(index)] >= 0) kept.push_back(outer[size_t(index)]);
    }
    return clist_compress(kept.data(), int32_t(kept.size()));
}

} // namespace

extern "C" {

clist *clist_new(void)
{
    auto *list = static_cast<clist *>(calloc(1, sizeof(clist)));
    if (!list) return nullptr;
    list->kind = CLIST_HEAD;
    // With -1 as default, an open bound stays recognisably unset until clist_set_defaults supplies
    // the real limits.
    list->default_start = -1;
    list->default_end = -1;
    return list;
}

void clist_free(clist *list)
{
    if (!list) return;
    for (clist_node *node = list->first; node;) {
        // The link has to be read before the node that holds it is freed.
        clist_node *next = node->next;
        free(node);
        node = next;
    }
    free(list);
}

// A negative position is refused with null and the list stays unchanged. The returned node remains
// owned by the list.
clist_node *clist_append_point(clist *list, int32_t position)
{
    if (position < 0) return nullptr;
    clist_node *node = new_node(CLIST_POINT, position, 0);
    if (node) *tail_link(list) = node;
    return node;
}

// Unlike a point, a range accepts negative bounds: they are stored as open ones.
clist_node *clist_append_range(clist *list, int32_t start, int32_t end)
{
    clist_node *node = new_node(CLIST_RANGE, start, end);
    if (node) *tail_link(list) = node;
    return node;
}

// Changes how open bounds read without touching any node, so one list can serve different extents:
// a fully open range reads as ten positions under defaults 0 and 9, and as three under 0 and 2.
void clist_set_defaults(clist *list, int32_t default_start, int32_t default_end)
{
    list->default_start = default_start;
    list->default_end = default_end;
}

void clist_reset_defaults(clist *list)
{
    clist_set_defaults(list, -1, -1);
}

// Succeeds just for a list made of exactly one range, which lets a caller work from two bounds
// instead of expanding. In other cases it returns 0 and leaves start and end unwritten.
int clist_range(const clist *list, int32_t *start, int32_t *end)
{
    const clist_node *node = list->first;
    if (!node || node->next || node->kind != CLIST_RANGE) return 0;
    *start = effective_start(list, node);
    *end = effective_end(list, node);
    return 1;
}

int32_t clist_length(const clist *list)
{
    // A list longer than any array can be is reported at the largest count;
    // expanding it then fails on the allocation instead of wrapping around.
    const int64_t length = total_length(list);
    return length > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                        : int32_t(length);
}

// Skips whole nodes by their length, without expanding. For the point 4 followed by 10:12, n = 2
// leaves 1 after the point and gives 11. An n that is negative or past the end gives -1.
int32_t clist_nth(const clist *list, int32_t n)
{
    if (n < 0) return -1;
    int64_t remaining = n;
    for (const clist_node *node = list->first; node; node = node->next) {
        const int64_t length = node_length(list, node);
        if (remaining < length)
            return node->kind == CLIST_POINT ? node->start
                                             : int32_t(effective_start(list, node) + remaining);
        remaining -= length;
    }
    return -1;
}

// Compares one bound per node. The value -1 stands for "nothing found yet" and is therefore also
// the answer for an empty list.
int32_t clist_min(const clist *list)
{
    int32_t result = -1;
    for (const clist_node *node = list->first; node; node = node->next) {
        const int32_t candidate =
            node->kind == CLIST_POINT ? node->start : effective_start(list, node);
        if (result == -1 || candidate < result) result = candidate;
    }
    return result;
}

int32_t clist_max(const clist *list)
{
    int32_t result = -1;
    for (const clist_node *node = list->first; node; node = node->next) {
        const int32_t candidate =
            node->kind == CLIST_POINT ? node->start : effective_end(list, node);
        if (result == -1 || candidate > result) result = candidate;
    }
    return result;
}

int32_t *clist_expand(const clist *list)
{
    const int64_t length = total_length(list);
    // Positions are counted with int32_t elsewhere in this interface, so a longer list is rejected
    // before any memory is requested.
    if (length > std::numeric_limits<int32_t>::max()) {
        velm::error("out of memory (index list: %lld positions)", (long long)length);
        return nullptr;
    }
    // velm_malloc gives an empty list a usable array too.
    auto *positions =
        static_cast<int32_t *>(velm_malloc(length * int64_t(sizeof(int32_t)), "index list"));
    if (!positions) return nullptr;
    int64_t i = 0;
    for (const clist_node *node = list->first; node; node = node->next) {
        if (node->kind == CLIST_POINT) {
            positions[i++] = node->start;
            continue;
        }
        const int32_t start = effective_start(list, node), end = effective_end(list, node);
        for (int64_t p = start; p <= end; ++p) positions[i++] = int32_t(p);
    }
    return positions;
}

// Order and duplicates are kept, since a run grows only while the next value is exactly one
// higher: 2,3,4,7,7 becomes 2:4, 7, 7.
clist *clist_compress(const int32_t *positions, int32_t count)
{
    clist *list = clist_new();
    if (!list) return nullptr;
    list_builder builder(list);
    // Negative positions select nothing: they are dropped and end the run
    // they interrupt, so no range ever gets an open bound from them.
    int32_t i = 0;
    while (i < count) {
        if (positions[i] < 0) {
            ++i;
            continue;
        }
        int32_t last = i;
        // The test against the largest int32_t comes before the addition, which would otherwise
        // overflow.
        while (last + 1 < count && positions[last] < std::numeric_limits<int32_t>::max() &&
               positions[last + 1] == positions[last] + 1)
            ++last;
        if (!add_run(builder, positions[i], positions[last])) {
            clist_free(list);
            return nullptr;
        }
        i = last + 1;
    }
    return list;
}

clist *clist_sublist(const clist *c, const clist *s)
{
    // The vectors in sublist can throw, and this function has a C interface, so the exception is
    // turned into the message and null here.
    try {
        return sublist(c, s);
    } catch (const std::bad_alloc &) {
        velm::error("out of memory (index list)");
        return nullptr;
    }
}

clist *clist_duplicate(const clist *list)
{
    clist *copy = clist_new();
    if (!copy) return nullptr;
    clist_set_defaults(copy, list->default_start, list->default_end);
    list_builder builder(copy);
    // Copies the stored bounds, not the effective ones: open ranges stay open in the copy and
    // follow the copy's own defaults from then on.
    for (const clist_node *node = list->first; node; node = node->next) {
        const bool added = node->kind == CLIST_POINT ? builder.add_point(node->start)
                                                     : builder.add_range(node->start, node->end);
        if (!added) {
            clist_free(copy);
            return nullptr;
        }
    }
    return copy;
}

// Shows the stored 0-based bounds, with "-" for an open one; the defaults are not applied. A point
// 3 and a range open at its end from 5 print as {3,5:-}.
void clist_pprint(const clist *list)
{
    printf("{");
    for (const clist_node *node = list->first; node; node = node->next) {
        if (node != list->first) printf(",");
        if (node->kind == CLIST_POINT)
            printf("%d", node->start);
        else if (node->start >= 0 && node->end >= 0)
            printf("%d:%d", node->start, node->end);
        else if (node->start >= 0)
            printf("%d:-", node->start);
        else if (node->end >= 0)
            printf("-:%d", node->end);
        else
            printf("-:-");
    }
    printf("}\n");
}

} // extern "C"
