/*
 * Joins two sockets of one process over the loopback interface and times 32-byte blocks going to
 * an echo thread and back. The constructor connects before anything accepts, because the listen
 * queue holds the finished connection until accept_peer takes it. The transfer loops make whole
 * blocks out of partial sends and receives, so echo_rate can count in blocks.
 */
#include "loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace velmbench {

double seconds_since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

bool send_all(int fd, const void *data, size_t n)
{
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        // A stream socket may take only part of the buffer: if 20 of 32 bytes go out, p moves on
        // by 20 and n drops to 12.
        ssize_t k = send(fd, p, n, 0);
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

bool recv_all(int fd, void *data, size_t n)
{
    char *p = static_cast<char *>(data);
    while (n > 0) {
        ssize_t k = recv(fd, p, n, 0);
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

Loopback::Loopback()
{
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one; getsockname writes it back into a, which
    // connect uses below.
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
        listen(listener_, 1) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        perror("loopback listener");
        exit(1);
    }
    client_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(client_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        perror("loopback connect");
        exit(1);
    }
}

Loopback::~Loopback()
{
    close(client_);
    close(listener_);
}

int Loopback::accept_peer() const
{
    return accept(listener_, nullptr, nullptr);
}

double echo_rate(long requests)
{
    constexpr size_t block_size = 32;
    Loopback loopback;
    std::thread peer([&loopback] {
        int fd = loopback.accept_peer();
        char block[block_size];
        while (recv_all(fd, block, block_size) && send_all(fd, block, block_size)) {}
        close(fd);
    });
    const int fd = loopback.client();
    char block[block_size] = "echo\n", back[block_size];
    const auto t0 = clock_type::now();
    for (long k = 0; k < requests; ++k)
        if (!send_all(fd, block, block_size) || !recv_all(fd, back, block_size)) {
            fprintf(stderr, "echo failed\n");
            exit(1);
        }
    const double t = seconds_since(t0);
    // Closing the sending half makes the peer's recv return 0 and its loop end; without it join
    // would wait for ever.
    shutdown(fd, SHUT_WR);
    peer.join();
    return double(requests) / t;
}

} // namespace velmbench
