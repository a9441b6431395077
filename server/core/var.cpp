/*
 * Keeps a name-to-object table in one circular list whose sentinel marks both its start and its
 * end. Additions go to the tail and lookups scan from the oldest node, so a lookup slows as the
 * table grows. The table owns the objects in it: removal either frees the object or hands it to
 * the caller.
 */
#include "core/var.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "velm/diag.h"

namespace {

struct var_node {
    var_node *prev;
    var_node *next;
    char name[64];
    velm_object *object;
};

// Circular doubly linked list in insertion order; the sentinel is varlist_top.
var_node varlist_top = {&varlist_top, &varlist_top, "", nullptr};
long temp_counter = 0;
constexpr long max_temp_retry_counter = 10000;

var_node *find(const char *name)
{
    for (var_node *n = varlist_top.next; n != &varlist_top; n = n->next)
        if (strcmp(n->name, name) == 0) return n;
    return nullptr;
}

void unlink(var_node *n)
{
    n->prev->next = n->next;
    n->next->prev = n->prev;
}

} // namespace

extern "C" void var_init(void)
{
    varlist_top.prev = varlist_top.next = &varlist_top;
}

// Takes over the object, which is freed here if no node can be allocated. The name is not looked
// up first: a second node with the same name stays hidden behind the older one until that one is
// removed.
extern "C" VELM_EXPORT void var_add(const char *name, velm_object *object)
{
    var_node *n = static_cast<var_node *>(calloc(1, sizeof(var_node)));
    if (!n) {
        velm::error("out of memory (var_add)");
        velm_object_free(object);
        return;
    }
    snprintf(n->name, sizeof n->name, "%s", name);
    n->object = object;
    n->prev = varlist_top.prev;
    n->next = &varlist_top;
    varlist_top.prev->next = n;
    varlist_top.prev = n;
}

extern "C" VELM_EXPORT velm_object *var_get(const char *name)
{
    var_node *n = find(name);
    return n ? n->object : nullptr;
}

extern "C" velm_object *var_get_free(const char *name)
{
    var_node *n = find(name);
    if (!n) return nullptr;
    velm_object *object = n->object;
    unlink(n);
    free(n);
    printf("unnamed 0x%lx\n", (unsigned long)(uintptr_t)object);
    return object;
}

extern "C" VELM_EXPORT void var_free(const char *name)
{
    var_node *n = find(name);
    if (!n) return;
    velm_object_free(n->object);
    unlink(n);
    // The name is read from the node, so the node is freed only after this line.
    printf("released %s\n", n->name);
    free(n);
}

extern "C" char *var_add_temp(velm_object *object, char *buffer)
{
    // Names are never reused within one run. A name already taken (by a
    // client's own "_TMP..." variable) moves on to the next number while the
    // counter is small; beyond that the statement fails, the server goes on.
    while (true) {
        snprintf(buffer, 16, "_TMP%06ld", temp_counter++);
        if (!find(buffer)) {
            var_add(buffer, object);
            return buffer;
        }
        // Reached only after a collision: if number 9999 is taken the counter is 10000 and that
        // number is tried next; if 10000 is taken the counter is 10001 and the search ends.
        if (temp_counter > max_temp_retry_counter) break;
    }
    velm::print_raw("max temp variables.\n");
    return nullptr;
}

extern "C" int var_count_temp(void)
{
    int count = 0;
    for (var_node *n = varlist_top.next; n != &varlist_top; n = n->next)
        if (std::string_view(n->name).starts_with("_TMP")) ++count;
    return count;
}

extern "C" void var_finalize(void)
{
    printf("varlist finalized\n");
}

extern "C" void var_free_all(void)
{
    var_node *n = varlist_top.next;
    while (n != &varlist_top) {
        // The link must be read before its node is freed.
        var_node *next = n->next;
        velm_object_free(n->object);
        free(n);
        n = next;
    }
    // The sentinel still points at freed nodes, so it is linked back to itself.
    var_init();
}
