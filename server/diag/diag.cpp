/*
 * Formats diagnostics into a fixed stack buffer and writes each message to standard error with one
 * fprintf call. The variadic functions start and end the argument list around a writer that takes
 * a va_list.
 */
#include "velm/diag.h"

#include <cstdarg>
#include <cstdio>

namespace velm {

namespace {

constexpr size_t text_limit = 1024;

void write_text(const char *prefix, const char *suffix, const char *format, va_list args)
{
    char text[text_limit];
    // At most 1023 characters and the terminator fit. Prefix and suffix stay outside the buffer,
    // so a cut error line still ends in its newline.
    vsnprintf(text, sizeof text, format, args);
    fprintf(stderr, "%s%s%s", prefix, text, suffix);
}

} // namespace

void error(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    write_text("Error: ", "\n", format, args);
    va_end(args);
}

void trap(const char *unit, int line)
{
    fprintf(stderr, "*** should not reach here (%s, line %d)\n", unit, line);
}

void print_raw(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    write_text("", "", format, args);
    va_end(args);
}

void vreport_from(const char *who, const char *format, va_list args)
{
    char text[text_limit];
    vsnprintf(text, sizeof text, format, args);
    fprintf(stderr, "%s: %s\n", who, text);
}

void report_from(const char *who, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vreport_from(who, format, args);
    va_end(args);
}

} // namespace velm
