// Storage formats: a name and an eleven-slot operation table; a format's id
// is its position in registration order. Entries never move, so the names
// and tables handed out stay valid while later formats register.
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>

#include "velm/velm.h"

namespace {

struct format_entry {
    char name[64];
    format_proc_table procs;
};

std::deque<format_entry> &formats()
{
    static std::deque<format_entry> registry;
    return registry;
}

} // namespace

extern "C" {

VELM_EXPORT int velm_register_format(const char *name, const format_proc_table *slots)
{
    printf("velm_register_format(\"%s\")\n", name);
    format_entry entry{};
    snprintf(entry.name, sizeof entry.name, "%s", name);
    if (slots) entry.procs = *slots;
    try {
        formats().push_back(entry);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    return (int)formats().size() - 1;
}

VELM_EXPORT const char *velm_find_format_name(int id)
{
    if (id < 0 || id >= (int)formats().size()) return nullptr;
    return formats()[id].name;
}

VELM_EXPORT const format_proc_table *velm_find_format_proc_table(int id)
{
    if (id < 0 || id >= (int)formats().size()) return nullptr;
    return &formats()[id].procs;
}

VELM_EXPORT int velm_find_format_id(const char *name)
{
    for (size_t k = 0; k < formats().size(); ++k)
        if (strcmp(formats()[k].name, name) == 0) return (int)k;
    return -1;
}

VELM_EXPORT int velm_get_number_of_formats(void)
{
    return (int)formats().size();
}

} // extern "C"
