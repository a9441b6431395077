// The library's trace on standard output and its impossible-case line.
#pragma once

namespace velm::client {

// Nonzero prints the trace; VELM_DEBUG=0 switches it off at connection time.
extern int velm_debug;

// Reads VELM_DEBUG, when set, as a decimal integer into velm_debug.
void read_debug_switch();

void trace(const char *format, ...) __attribute__((format(printf, 1, 2)));

// "*** should not reach here" with this library's unit name.
void report_impossible_case(int line);

} // namespace velm::client
