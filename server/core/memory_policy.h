// The server's one size policy for allocations sized from outside input.
#pragma once

#include <cstdint>

namespace velm {

struct memory_policy_settings {
    int64_t physical;  // the machine's physical memory
    int64_t reserve;   // kept free for the system and the server itself
    int64_t limit;     // cap on what the server holds (VELM_MEMORY_LIMIT)
    int64_t threshold; // smaller requests skip the measurements
};

// The settings in force, read from the environment on first use.
const memory_policy_settings &memory_policy();

// Parses a VELM_MEMORY_LIMIT value: a byte count with an optional K, M, G or
// T suffix (powers of 1024). -1 when it is not one.
int64_t parse_memory_size(const char *text);

// Bytes the process holds in allocations now.
int64_t memory_held();

// Re-reads the environment (tests).
void memory_policy_reload();

} // namespace velm
