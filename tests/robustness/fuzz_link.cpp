#include "fuzz_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace robust {

Link::Link(int port, double timeout_seconds)
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0) return;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    timeval tv = {};
    tv.tv_sec = (time_t)timeout_seconds;
    tv.tv_usec = (suseconds_t)((timeout_seconds - (double)tv.tv_sec) * 1e6);
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    int one = 1; // small pieces go at once, not after the peer's delayed ACK
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Link::~Link()
{
    if (fd_ >= 0) close(fd_);
}

bool Link::send(std::string_view bytes)
{
    if (fd_ < 0) return false;
    const char *p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        ssize_t k = ::send(fd_, p, n, MSG_NOSIGNAL);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

bool Link::send_block(std::string_view text)
{
    char block[32] = {};
    memcpy(block, text.data(), text.size() < 32 ? text.size() : 32);
    return send(std::string_view(block, sizeof block));
}

std::string Link::recv_bytes(size_t n)
{
    std::string out(n, '\0');
    size_t done = 0;
    while (fd_ >= 0 && done < n) {
        ssize_t k = recv(fd_, out.data() + done, n - done, 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return {};
        done += (size_t)k;
    }
    return done == n ? out : std::string();
}

std::string Link::recv_block()
{
    return recv_bytes(32);
}

std::string Link::text_of(const std::string &block)
{
    return block.substr(0, block.find('\0'));
}

void Link::drain(double seconds)
{
    if (fd_ < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fd_, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        if (recv(fd_, buf, sizeof buf, MSG_DONTWAIT) <= 0) return;
    }
}

void Link::end(ending how)
{
    if (fd_ < 0) return;
    if (how == ending::reset) {
        linger l = {1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (how == ending::half_close) {
        shutdown(fd_, SHUT_WR);
        drain(0.05);
    }
    close(fd_);
    fd_ = -1;
}

} // namespace robust
