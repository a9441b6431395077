// Test helper: runs a program and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exit_status = -1; // 0..255, or -1 if it did not exit normally
    std::string out, err;
};

// Runs `path` with `args` (argv[0] is `path`), working directory unchanged.
ProgramResult run_program(const std::string &path, const std::vector<std::string> &args);
