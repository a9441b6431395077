// A raw client connection for the randomized protocol test: every receive
// and send is bounded in time, so a server that stops answering shows up as
// a missing reply instead of a hanging test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace robust {

class Link {
public:
    // Connects to the loopback port; ok() tells whether it worked.
    Link(int port, double timeout_seconds);
    ~Link();
    Link(const Link &) = delete;
    Link &operator=(const Link &) = delete;

    bool ok() const { return fd_ >= 0; }
    // Sends all bytes; false when the peer is gone or the send timed out.
    bool send(std::string_view bytes);
    // A request block: the text, then zeros up to 32 bytes.
    bool send_block(std::string_view text);
    // Exactly 32 bytes within the timeout; empty when none came.
    std::string recv_block();
    // Exactly n bytes within the timeout; empty when they did not come.
    std::string recv_bytes(size_t n);
    // The text of a 32-byte block up to its first NUL.
    static std::string text_of(const std::string &block);
    // Reads and drops whatever arrives within the given time.
    void drain(double seconds);
    // Ends the connection: a plain close, a half close first, or a reset.
    enum class ending { close, half_close, reset };
    void end(ending how);

private:
    int fd_ = -1;
};

} // namespace robust
