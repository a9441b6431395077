// Timing of in-process module calls: a wall clock, and a guard that sends
// the modules' trace lines to /dev/null while they run.
#pragma once

#include <chrono>

namespace velmbench {

// Seconds on the steady clock (inline: it is read around every timed call).
inline double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Standard output goes to /dev/null from construction to destruction
// (what was written before is flushed first).
class quiet_stdout {
public:
    quiet_stdout();
    ~quiet_stdout();
    quiet_stdout(const quiet_stdout &) = delete;
    quiet_stdout &operator=(const quiet_stdout &) = delete;

    // The descriptor of the real standard output meanwhile.
    int saved() const { return saved_; }

private:
    int saved_;
};

} // namespace velmbench
