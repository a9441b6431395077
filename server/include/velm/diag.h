// Diagnostics shared by the server and every module: the error line, the
// trap line, module messages and the address form used in traces.
// Link the static library velm_diag (velm_add_module does so for modules).
#pragma once

#include <cstdarg>
#include <cstdint>

namespace velm {

// The shared error line: "Error: %s\n" on standard error, the text cut to
// 1024 bytes.
[[gnu::format(printf, 1, 2)]] void error(const char *format, ...);

// The trap line for impossible cases: "*** should not reach here (%s, line %d)\n"
// on standard error; the caller goes on.
void trap(const char *unit, int line);

// Text on standard error exactly as formatted (cut to 1024 bytes), with no
// prefix or newline added: for the messages that are neither a module line
// nor the error line, such as those that do not end their line.
[[gnu::format(printf, 1, 2)]] void print_raw(const char *format, ...);

// "<who>: <text>\n" on standard error: a module's message line.
[[gnu::format(printf, 2, 3)]] void report_from(const char *who, const char *format, ...);
void vreport_from(const char *who, const char *format, va_list args);

// An address as traces print it ("0x%lx").
inline unsigned long address(const void *p)
{
    return (unsigned long)(uintptr_t)p;
}

} // namespace velm
