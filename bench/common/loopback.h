// A plain loopback TCP connection for the benchmarks' yardsticks, whole-buffer
// sends and receives, and timing.
#pragma once

#include <chrono>
#include <cstddef>

namespace velmbench {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0);

// Exactly n bytes; false when the peer closed first or the socket failed.
bool send_all(int fd, const void *data, size_t n);
bool recv_all(int fd, void *data, size_t n);

// A listener on a free loopback port and a client socket (no delay) connected
// to it; the peer's end comes from accept_peer, usually in a thread. A socket
// that cannot be set up ends the program with a message. Both closed on
// destruction.
class Loopback {
public:
    Loopback();
    ~Loopback();
    Loopback(const Loopback &) = delete;
    Loopback &operator=(const Loopback &) = delete;

    int client() const { return client_; }
    // The accepted peer socket; the caller closes it.
    int accept_peer() const;

private:
    int listener_ = -1;
    int client_ = -1;
};

// Round trips per second of a 32-byte block to an echo peer (a thread of
// this process) and back over a loopback connection: the yardstick for
// small requests. A socket failure ends the program with a message.
double echo_rate(long requests);

} // namespace velmbench
