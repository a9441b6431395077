/*
 * Gathers timings and turns them into text. alternate fills one Samples per side, the statistics
 * are worked out from the raw values whenever they are asked for, and summary writes the finished
 * line. use_server_wait_policy stands apart: it may replace the running process, so nothing done
 * before it is sure to last.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

namespace velmbench {

double Samples::median() const
{
    if (values_.empty()) return NAN;
    std::vector<double> sorted(values_);
    std::sort(sorted.begin(), sorted.end());
    const size_t half = sorted.size() / 2;
    // An even count has no middle sample, so the two nearest are averaged: 1, 2, 4, 9 gives 3.
    return sorted.size() % 2 ? sorted[half] : 0.5 * (sorted[half - 1] + sorted[half]);
}

double Samples::min() const
{
    return values_.empty() ? NAN : *std::min_element(values_.begin(), values_.end());
}

double Samples::max() const
{
    return values_.empty() ? NAN : *std::max_element(values_.begin(), values_.end());
}

double Samples::spread() const
{
    const double m = median();
    return m != 0 ? (max() - min()) / std::fabs(m) : 0.0;
}

std::string Samples::describe_time() const
{
    return text("%s (spread %.1f%%, %zu samples)", time_text(median()).c_str(), 100 * spread(),
                size());
}

std::vector<Samples> alternate(int rounds, const std::vector<std::function<double()>> &sides)
{
    std::vector<Samples> samples(sides.size());
    for (int r = 0; r < rounds; ++r)
        for (size_t k = 0; k < sides.size(); ++k) {
            // With three sides, round 1 runs sides 1, 2, 0; each result is still filed under its
            // own side.
            const size_t side = (size_t(r) + k) % sides.size();
            samples[side].add(sides[side]());
        }
    return samples;
}

std::string text(const char *format, ...)
{
    va_list args, again;
    va_start(args, format);
    // The measuring pass uses up args, so the writing pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out(length > 0 ? size_t(length) : 0, '\0');
    std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

std::string time_text(double seconds)
{
    if (seconds >= 1) return text("%.3f s", seconds);
    if (seconds >= 1e-3) return text("%.2f ms", seconds * 1e3);
    return text("%.2f us", seconds * 1e6);
}

void summary(const std::string &measure, const std::string &ours, const std::string &yardstick,
             double ratio, const char *aim, FILE *to)
{
    std::fprintf(to, "@summary\t%s\t%s\t%s\t%.3f\t%s\n", measure.c_str(), ours.c_str(),
                 yardstick.c_str(), ratio, aim);
    std::fflush(to);
}

void use_server_wait_policy(char **argv)
{
    if (!std::getenv("OMP_WAIT_POLICY")) {
        // The new process image inherits the variable and so skips this branch, which limits the
        // restart to one.
        setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
        execv("/proc/self/exe", argv);
        std::perror("use_server_wait_policy: execv"); // runs on under the runtime's default
        return;
    }
    std::printf("OpenMP wait policy of the server and of the in-process side: %s\n",
                std::getenv("OMP_WAIT_POLICY"));
}

} // namespace velmbench
