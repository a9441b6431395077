// Modules loaded in-process, for tests that call their tables directly.
#pragma once

#include <gtest/gtest.h>

#include "core/registry.h"

namespace velmtest {

// A fresh module stack holding the modules of directory, their load lines
// on standard output swallowed; load_modules' result.
inline int load_modules_quietly(const char *directory)
{
    testing::internal::CaptureStdout();
    init_module_stack();
    const int rc = load_modules(directory);
    testing::internal::GetCapturedStdout();
    return rc;
}

} // namespace velmtest
