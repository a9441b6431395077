// Requests per second of small execute requests ("x = x + 1" on a scalar)
// through the server, against a plain 32-byte request and reply echo over a
// loopback socket, measured in the same run.
#include "velm_test_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "loopback.h"

namespace {

using velmbench::clock_type;
using velmbench::seconds_since;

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
    const double echo = velmbench::echo_rate(requests);
    printf("%ld requests over loopback\n", requests);
    printf("  execute \"x = x + 1\"  %10.0f requests/s\n", velm);
    printf("  32-byte echo         %10.0f requests/s\n", echo);
    printf("  execute / echo: %.0f%%\n", 100 * velm / echo);
    return 0;
}
