// The positions an index list selects, each checked against an extent.
#pragma once

#include <cstdint>
#include <vector>

#include "velm/velm.h"

namespace array {

// Appends the positions of list, in list order, to positions. Open range
// bounds take the list's defaults; a range whose end lies below its start
// selects nothing. False when a position falls outside 0 .. extent-1 (or an
// open bound has no default).
inline bool positions_within(const clist *list, int32_t extent, std::vector<int32_t> &positions)
{
    if (!list) return false;
    for (const clist_node *node = list->first; node; node = node->next) {
        if (node->kind == CLIST_POINT) {
            if (node->start < 0 || node->start >= extent) return false;
            positions.push_back(node->start);
            continue;
        }
        int32_t start = node->start < 0 ? list->default_start : node->start;
        int32_t end = node->end < 0 ? list->default_end : node->end;
        if (end < start) continue;
        if (start < 0 || end >= extent) return false;
        for (int64_t p = start; p <= end; ++p) positions.push_back((int32_t)p);
    }
    return true;
}

} // namespace array
