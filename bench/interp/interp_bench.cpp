// Requests per second of small execute requests ("x = x + 1" on a scalar)
// through the server, against a plain 32-byte request and reply echo over a
// loopback socket, measured in the same run.
#include "velm_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point t0)
{
    return std::chrono::duration<double>(clock_type::now() - t0).count();
}

bool send_block(int fd, const char *block)
{
    return send(fd, block, 32, 0) == 32;
}

bool recv_block(int fd, char *block)
{
    size_t got = 0;
    while (got < 32) {
        ssize_t k = recv(fd, block + got, 32 - got, 0);
        if (k <= 0)
            return false;
        got += size_t(k);
    }
    return true;
}

// Round trips per second of a 32-byte block to an echo peer and back.
double echo_rate(long requests)
{
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        perror("echo socket");
        exit(1);
    }
    std::thread peer([listener] {
        int fd = accept(listener, nullptr, nullptr);
        char block[32];
        while (recv_block(fd, block) && send_block(fd, block)) {
        }
        close(fd);
    });
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        perror("connect");
        exit(1);
    }
    char block[32] = "echo\n", back[32];
    const auto t0 = clock_type::now();
    for (long k = 0; k < requests; ++k)
        if (!send_block(fd, block) || !recv_block(fd, back)) {
            fprintf(stderr, "echo failed\n");
            exit(1);
        }
    const double t = seconds_since(t0);
    shutdown(fd, SHUT_WR);
    peer.join();
    close(fd);
    close(listener);
    return double(requests) / t;
}

// Execute requests per second; the final value of x shows that every one ran.
double execute_rate(velmtest::Connection &c, long requests)
{
    if (c.exec("x = 0") != "200 OK\n") {
        fprintf(stderr, "execute failed\n");
        exit(1);
    }
    const auto t0 = clock_type::now();
    for (long k = 0; k < requests; ++k)
        if (c.exec("x = x + 1") != "200 OK\n") {
            fprintf(stderr, "execute failed\n");
            exit(1);
        }
    velmtest::Connection::Value x;
    const bool read = c.get("x", &x) == "200 OK\n";
    const double t = seconds_since(t0);
    int32_t value = -1;
    if (read && x.bytes.size() == 4)
        memcpy(&value, x.bytes.data(), 4);
    if (value != requests) {
        fprintf(stderr, "x is %d after %ld increments\n", value, requests);
        exit(1);
    }
    return double(requests) / t;
}

} // namespace

int main(int argc, char **argv)
{
    const long requests = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 20000;
    if (requests <= 0 || requests > 10000000) {
        fprintf(stderr, "usage: interp_bench [requests (1-10000000)]\n");
        return 2;
    }
    velmtest::Server server;
    if (!server.started()) {
        fprintf(stderr, "the server did not start\n");
        return 1;
    }
    velmtest::Connection c(server.port());
    c.handshake();

    const double velm = execute_rate(c, requests);
    const double echo = echo_rate(requests);
    printf("%ld requests over loopback\n", requests);
    printf("  execute \"x = x + 1\"  %10.0f requests/s\n", velm);
    printf("  32-byte echo         %10.0f requests/s\n", echo);
    printf("  execute / echo: %.0f%%\n", 100 * velm / echo);
    return 0;
}
