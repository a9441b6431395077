// Put and get of a large double vector through the server, against copying
// the same bytes there and back over a plain loopback socket.
#include "velm_test_server.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "loopback.h"
#include "report.h"

namespace {

using velmbench::clock_type;
using velmbench::recv_all;
using velmbench::seconds_since;
using velmbench::send_all;

// A loopback peer that receives n bytes into its own buffer and sends them back.
double plain_round_trip(std::string &payload)
{
    velmbench::Loopback loopback;
    const size_t n = payload.size();
    std::thread peer([&loopback, n] {
        int fd = loopback.accept_peer();
        // Like the server, make room only once the data starts to arrive.
        char first;
        if (recv_all(fd, &first, 1)) {
            std::vector<char> buffer(n);
            buffer[0] = first;
            // The probe byte already sits at index 0, so n - 1 bytes remain; asking for n would
            // wait for a byte the sender never sends.
            if (recv_all(fd, buffer.data() + 1, n - 1)) send_all(fd, buffer.data(), n);
        }
        close(fd);
    });
    const int fd = loopback.client();
    const auto t0 = clock_type::now();
    std::thread sender([&] { send_all(fd, payload.data(), n); });
    // Allocated while the sender thread is already running and inside the timed span, just as
    // velm_round_trip fills an initially empty Value on the clock.
    std::vector<char> back(n);
    bool ok = recv_all(fd, back.data(), n);
    sender.join();
    // Read before peer.join(), so the peer's clean-up is not counted.
    const double t = seconds_since(t0);
    peer.join();
    if (!ok) {
        fprintf(stderr, "plain round trip failed\n");
        exit(1);
    }
    return t;
}

double velm_round_trip(velmtest::Connection &c, const velmtest::Connection::Value &v)
{
    velmtest::Connection::Value back;
    const auto t0 = clock_type::now();
    // The || chain keeps the order: the get goes out only after the put was answered with success.
    // The result is checked by byte count, not by content.
    if (c.put("big", v) != "200 OK\n" || c.get("big", &back) != "200 OK\n" ||
        back.bytes.size() != v.bytes.size()) {
        fprintf(stderr, "put/get through the server failed\n");
        exit(1);
    }
    return seconds_since(t0);
}

} // namespace

int main(int argc, char **argv)
{
    const long megabytes = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100;
    const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
    // Text that is not a number parses as 0 and so ends here too, with the usage line.
    if (megabytes <= 0 || megabytes > 4000 || repeats <= 0) {
        fprintf(stderr, "usage: transfer_bench [megabytes (1-4000)] [repeats]\n");
        return 2;
    }
    // A megabyte is 1,000,000 bytes here: 100 gives 12,500,000 doubles of 8 bytes.
    std::vector<double> x((size_t)megabytes * 1000000 / 8);
    for (size_t k = 0; k < x.size(); ++k) x[k] = (double)k;
    const velmtest::Connection::Value v = velmtest::vector_double(x);
    std::string payload = v.bytes;

    velmtest::Server server;
    if (!server.started()) {
        fprintf(stderr, "the server did not start\n");
        return 1;
    }
    velmtest::Connection c(server.port());
    c.handshake();

    // Larger than any real time, so the first run replaces both. Keeping the minimum discards runs
    // slowed by other load, and alternating the two kinds exposes them to similar conditions.
    double best_velm = 1e300, best_plain = 1e300;
    for (int r = 0; r < repeats; ++r) {
        best_velm = std::min(best_velm, velm_round_trip(c, v));
        best_plain = std::min(best_plain, plain_round_trip(payload));
    }
    const double mb = (double)payload.size() / 1e6;
    printf("double vector of %.0f MB, put then get, best of %d\n", mb, repeats);
    // The payload travels twice, hence the factor 2: 100 MB in 0.1 s counts as 2000 MB/s.
    printf("  velm server  %8.4f s  %8.1f MB/s\n", best_velm, 2 * mb / best_velm);
    printf("  plain socket %8.4f s  %8.1f MB/s\n", best_plain, 2 * mb / best_plain);
    // Both move the same bytes, so the throughput ratio is the inverse time ratio: 0.08 s plain
    // against 0.10 s velm gives 80%.
    printf("  velm / plain throughput: %.0f%%\n", 100 * best_plain / best_velm);
    velmbench::summary(velmbench::text("put+get %.0f MB throughput vs plain socket", mb),
                       velmbench::text("%.0f MB/s", 2 * mb / best_velm),
                       velmbench::text("%.0f MB/s", 2 * mb / best_plain), best_plain / best_velm,
                       ">=0.80");
    return 0;
}
