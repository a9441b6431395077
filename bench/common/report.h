// What every benchmark reports: repeated samples of each side, taken in
// alternating order, their median and spread, and the one-line summary of a
// headline figure that bench/run_all.sh gathers into its table.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace velmbench {

// The measurements of one case (seconds, or a rate).
class Samples {
public:
    void add(double value) { values_.push_back(value); }
    size_t size() const { return values_.size(); }
    double median() const;
    double min() const;
    double max() const;
    // (max - min) / median: 0.04 when the samples lie within 4% of the median's size.
    double spread() const;
    // "12.346 ms (spread 3.1%, 5 samples)"; the unit chosen by time_text.
    std::string describe_time() const;

private:
    std::vector<double> values_;
};

// A benchmark of the server against the same work in process first makes
// both sides run under one OpenMP wait policy: the server's workers sleep
// between loops unless OMP_WAIT_POLICY is set, and the runtime reads the
// variable once, when it loads. Without the variable this sets it as the
// server does and starts the program again; it then prints the policy.
// Call it first in main.
void use_server_wait_policy(char **argv);

// Runs every side `rounds` times; each side returns its own measurement.
// Round r starts with side r (modulo their number) and goes on in order, so
// that every side takes every place in turn and none always runs first on
// warm caches or a quiet machine.
std::vector<Samples> alternate(int rounds, const std::vector<std::function<double()>> &sides);

// printf into a string.
std::string text(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Seconds in the unit that suits them: "1.234 s", "12.35 ms", "45.67 us".
std::string time_text(double seconds);

// The line bench/run_all.sh collects, fields separated by tabs:
//   @summary  measure  ours  yardstick  ratio  aim
// ratio is ours over the yardstick as the aim reads it; aim is "<=1.10" or
// ">=0.6". Flushed at once, so that it survives a later crash.
void summary(const std::string &measure, const std::string &ours, const std::string &yardstick,
             double ratio, const char *aim, FILE *to = stdout);

} // namespace velmbench
