// Requests per second of small execute requests ("x = x + 1" on a scalar)
// through the server, against a plain 32-byte request and reply echo over a
// loopback socket, measured in the same run: the two take turns for a
// number of rounds and the median rates count.
//
//   interp_bench [requests per round, default 20000] [rounds, default 5]
#include "velm_test_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "loopback.h"
#include "report.h"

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
    if (read && x.bytes.size() == 4) memcpy(&value, x.bytes.data(), 4);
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
    const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5;
    if (requests <= 0 || requests > 10000000 || rounds < 1 || rounds > 100) {
        fprintf(stderr, "usage: interp_bench [requests (1-10000000)] [rounds (1-100)]\n");
        return 2;
    }
    velmtest::Server server;
    if (!server.started()) {
        fprintf(stderr, "the server did not start\n");
        return 1;
    }
    velmtest::Connection c(server.port());
    c.handshake();

    const std::vector<velmbench::Samples> r =
        velmbench::alternate(int(rounds), {[&] { return execute_rate(c, requests); },
                                           [&] { return velmbench::echo_rate(requests); }});
    const double velm = r[0].median(), echo = r[1].median();
    printf("%ld requests over loopback, median of %ld rounds\n", requests, rounds);
    printf("  execute \"x = x + 1\"  %10.0f requests/s (spread %.1f%%)\n", velm,
           100 * r[0].spread());
    printf("  32-byte echo         %10.0f requests/s (spread %.1f%%)\n", echo, 100 * r[1].spread());
    printf("  execute / echo: %.0f%%\n", 100 * velm / echo);
    velmbench::summary("execute \"x = x + 1\" requests/s vs 32-byte echo",
                       velmbench::text("%.0f req/s", velm), velmbench::text("%.0f req/s", echo),
                       velm / echo, ">=0.50");
    return 0;
}
