// The shared message lines on standard error, byte for byte: the error line
// and a module's line end their line, the raw print adds nothing, and every
// formatted text is cut to 1023 characters.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "velm/diag.h"

namespace {

std::string printed(const std::function<void()> &print)
{
    testing::internal::CaptureStderr();
    print();
    return testing::internal::GetCapturedStderr();
}

TEST(Diagnostics, EachLineIsPrintedExactly)
{
    const std::string long_text(3000, 'x');
    const std::string cut(1023, 'x');
    struct Case {
        const char *name;
        std::function<void()> print;
        std::string expected;
    } cases[] = {
        {"error line", [] { velm::error("cannot open %s", "log"); }, "Error: cannot open log\n"},
        {"module line", [] { velm::report_from("korva", "not a vector"); },
         "korva: not a vector\n"},
        {"module line with arguments", [] { velm::report_from("arith", "%s: %d", "mod", 3); },
         "arith: mod: 3\n"},
        {"raw print without newline",
         [] { velm::print_raw("densekit: out of memory (%s)", "ipiv"); },
         "densekit: out of memory (ipiv)"},
        {"raw print with newline", [] { velm::print_raw("max temp variables.\n"); },
         "max temp variables.\n"},
        {"long error line", [&] { velm::error("%s", long_text.c_str()); }, "Error: " + cut + "\n"},
        {"long module line", [&] { velm::report_from("who", "%s", long_text.c_str()); },
         "who: " + cut + "\n"},
        {"long raw print", [&] { velm::print_raw("%s", long_text.c_str()); }, cut},
    };
    for (const Case &c : cases) EXPECT_EQ(printed(c.print), c.expected) << c.name;
}

} // namespace
