// Diagnostics shared by the server units.
#pragma once

#include <cstdint>

namespace velm {

// The shared error line: "Error: %s\n" on stderr, the text cut to 1024 bytes.
[[gnu::format(printf, 1, 2)]] void error(const char *format, ...);

// The trap line for impossible cases: "*** should not reach here (%s, line %d)\n".
void trap(const char *unit, int line);

// An address as traces print it ("0x%lx").
inline unsigned long address(const void *p)
{
    return (unsigned long)(uintptr_t)p;
}

// Names used in traces and messages.
const char *kind_name(int kind);
const char *precision_name(int precision);

// English ordinal ending of a 1-based position: "st", "nd", "rd" or "th".
const char *ordinal_suffix(int position);

} // namespace velm
