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
// The messages use three rules that agree up to 20: this one ("th" for
// every position ending in 11, 12 or 13), the brace-element and procedure
// argument one ("th" for 11 to 20 only: "111st") and the function argument
// one ("th" from 4 on: "21th"). Each message keeps its own.
const char *ordinal_suffix(int position);
const char *ordinal_suffix_teens(int position);
const char *ordinal_suffix_first_three(int position);

} // namespace velm
