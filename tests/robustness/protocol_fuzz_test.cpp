// Randomized protocol test: many connections to the real server send
// mutated requests, damaged objects, random programs and disconnects at
// random points. After every connection the server must still run and
// answer, and the values put at the start must come back unchanged.
//
// The run is reproducible from its seed (printed). Environment:
//   VELM_ROBUST_SEED      seed (default fixed)
//   VELM_ROBUST_EPISODES  number of connections (default 600)
//   VELM_ROBUST_SECONDS   time budget; the run stops early when it is spent
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_link.h"
#include "program_generator.h"
#include "velm_test_server.h"
#include "wire_values.h"

namespace robust {
namespace {

uint64_t env_number(const char *name, uint64_t fallback)
{
    const char *v = getenv(name);
    return v && *v ? strtoull(v, nullptr, 0) : fallback;
}

std::string printable(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c >= 32 && c < 127) {
            out += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

std::string tail(const std::string &s, size_t n)
{
    return s.size() > n ? "..." + s.substr(s.size() - n) : s;
}

constexpr const char *ack = "ACK";
constexpr const char *ok = "200 OK\n";
constexpr const char *bad = "400 Bad Request\n";
constexpr const char *not_found = "404 Not Found\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Random sizes ask for more memory than a test may take: the server gets a
// bounded address space (in the sanitizer build, a bound on every single
// allocation), so that such requests meet a failed allocation.
std::unique_ptr<velmtest::Server> start_bounded_server()
{
    velmtest::ServerOptions options;
    const char *asan = getenv("ASAN_OPTIONS");
    options.env.emplace_back("ASAN_OPTIONS", std::string(asan ? asan : "") +
                                                 ":allocator_may_return_null=1"
                                                 ":max_allocation_size_mb=3072");
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    if (!sanitized) {
        rlimit bounded = saved;
        bounded.rlim_cur = (rlim_t)6 << 30;
        setrlimit(RLIMIT_AS, &bounded);
    }
    auto server = std::make_unique<velmtest::Server>(options);
    if (!sanitized) setrlimit(RLIMIT_AS, &saved);
    return server;
}

class ProtocolFuzz : public testing::Test {
protected:
    std::unique_ptr<velmtest::Server> bounded = start_bounded_server();
    velmtest::Server &server = *bounded;
    std::mt19937_64 rng;
    WireSettings wire;
    std::vector<std::string> pool;
    NamePool names;                                        // the pool by kind, for the programs
    std::vector<std::string> log, previous_log;            // what the connections did
    std::vector<std::pair<std::string, std::string>> kept; // name, bytes as fetched
    double timeout = 5;

    int pick(int n) { return n > 0 ? (int)(rng() % (uint64_t)n) : 0; }
    bool chance(int percent) { return pick(100) < percent; }
    void note(const std::string &s) { log.push_back(s); }

    std::string history() const
    {
        std::string s = "  the connection before:\n";
        for (const auto &l : previous_log) s += "    " + printable(l) + "\n";
        s += "  this connection:\n";
        for (const auto &l : log) s += "    " + printable(l) + "\n";
        return s;
    }

    // What the server was doing last, from its traces and messages.
    std::string server_output() const
    {
        return "stdout:\n" + tail(server.out(), 3000) + "\nstderr:\n" + tail(server.err(), 3000);
    }

    // Reads one block that must be an answer; records a violation when it
    // is not one of the allowed texts.
    void expect_reply(Link &link, std::initializer_list<const char *> allowed,
                      const std::string &what)
    {
        std::string block = link.recv_block();
        if (block.empty()) {
            note("no reply to " + what);
            return;
        }
        std::string text = Link::text_of(block);
        for (const char *a : allowed)
            if (text == a) return;
        ADD_FAILURE() << "reply \"" << printable(text) << "\" to " << printable(what) << "\n"
                      << history();
    }

    // The standard handshake; learns the format ids. The format list is
    // asked for now and then only: its pieces go out in small sends that
    // wait for delayed acknowledgements.
    bool handshake(Link &link, bool formats = true)
    {
        for (const char *r : {"V1\n", "L\n", "S4\n"}) {
            link.send_block(r);
            if (Link::text_of(link.recv_block()) != ok) return false;
        }
        if (formats && !format_list(link)) return false;
        for (const char *r : {"0\n", "C\n", "T1\n"}) {
            link.send_block(r);
            if (Link::text_of(link.recv_block()) != ok) return false;
        }
        wire.size_width = 4;
        wire.origin = 0;
        wire.big_endian = false;
        return true;
    }

    bool format_list(Link &link)
    {
        note("F");
        link.send_block("F\n");
        if (Link::text_of(link.recv_block()) != ok) return false;
        std::string size = link.recv_bytes(4);
        if (size.empty()) return false;
        int32_t total;
        memcpy(&total, size.data(), 4);
        std::string list = link.recv_bytes((size_t)total);
        std::stringstream s(list);
        int id = 0;
        for (std::string line; std::getline(s, line); ++id) {
            if (line == "VELM:dense (column major)") wire.dense_id = id;
            if (line == "VELM:CRS") wire.crs_id = id;
        }
        return true;
    }

    // Runs a put piece by piece; the answer, or empty when the connection
    // broke or stalled.
    std::string put(Link &link, const std::string &name, const PutPieces &p,
                    size_t stop_at = ~size_t{0})
    {
        note(">" + name + " " + p.what);
        link.send_block(">" + name + "\n");
        for (size_t k = 0; k < p.pieces.size(); ++k) {
            std::string block = link.recv_block();
            if (block.empty()) return {};
            if (Link::text_of(block) != ack) return Link::text_of(block);
            if (k == stop_at) { // a proper prefix: the object stays incomplete
                link.send(p.pieces[k].substr(0, (size_t)pick((int)p.pieces[k].size())));
                return {};
            }
            link.send(p.pieces[k]);
        }
        // A refusal found after the server acknowledged the last piece sent.
        std::string answer = Link::text_of(link.recv_block());
        return answer == ack ? Link::text_of(link.recv_block()) : answer;
    }

    void checked_put(Link &link, const std::string &name, const PutPieces &p, bool *ended)
    {
        std::string answer = put(link, name, p);
        if (answer.empty()) {
            note("put unanswered");
            *ended = true;
            return;
        }
        if (answer != ok) *ended = true; // a refused put ends the connection
        if (p.outcome == expect::ok && answer != ok)
            ADD_FAILURE() << "valid put answered \"" << printable(answer) << "\"\n" << history();
        if (p.outcome == expect::refused && answer != bad)
            ADD_FAILURE() << "damaged put answered \"" << printable(answer) << "\"\n" << history();
    }

    int32_t size_value(const std::string &bytes)
    {
        uint32_t v;
        memcpy(&v, bytes.data(), 4);
        if (wire.big_endian) v = __builtin_bswap32(v);
        if (wire.size_width == 8 && wire.big_endian) {
            uint64_t w;
            memcpy(&w, bytes.data(), 8);
            v = (uint32_t)__builtin_bswap64(w);
        }
        return (int32_t)v;
    }

    // A get, following the object's pieces; the reply and every byte of the
    // object, or false when the exchange broke off.
    bool fetch(Link &link, const std::string &name, std::string *reply, std::string *bytes)
    {
        note("<" + name);
        link.send_block("<" + name + "\n");
        *reply = Link::text_of(link.recv_block());
        bytes->clear();
        if (*reply != ok) return !reply->empty();
        auto piece = [&](size_t n) {
            std::string b = link.recv_bytes(n);
            *bytes += b;
            return b.size() == n;
        };
        auto send_ack = [&] { return link.send_block(ack); };
        if (!send_ack() || !piece(32) || !send_ack()) return false;
        int32_t h[8];
        memcpy(h, bytes->data(), 32);
        if (wire.big_endian)
            for (int32_t &w : h) w = (int32_t)__builtin_bswap32((uint32_t)w);
        const int kind = h[0], precision = h[1], size = velm_element_size(precision);
        auto size_field = [&](int32_t *v) {
            std::string b = link.recv_bytes((size_t)wire.size_width);
            *bytes += b;
            if (b.empty()) return false;
            *v = size_value(b);
            return *v >= 0;
        };
        int32_t d[3] = {1, 1, 1};
        switch (kind) {
        case VELM_KIND_SCALAR: return piece((size_t)size);
        case VELM_KIND_RANGE: return true;
        case VELM_KIND_COLUMN_VECTOR:
        case VELM_KIND_ROW_VECTOR:
            return size_field(&d[0]) && send_ack() && piece((size_t)d[0] * size);
        case VELM_KIND_CUBIC_ARRAY:
            for (int32_t &e : d)
                if (!size_field(&e) || !send_ack()) return false;
            return piece((size_t)d[0] * d[1] * d[2] * size);
        case VELM_KIND_MATRIX: {
            if (!size_field(&d[0]) || !send_ack() || !size_field(&d[1]) || !send_ack())
                return false;
            if (h[2] == wire.dense_id) return piece((size_t)d[0] * d[1] * size);
            int32_t nnz;
            return size_field(&nnz) && send_ack() && piece(((size_t)d[0] + 1) * 4) && send_ack() &&
                   piece((size_t)nnz * 4) && send_ack() && piece((size_t)nnz * size);
        }
        default: ADD_FAILURE() << "get sent kind " << kind << "\n" << history(); return false;
        }
    }

    // Every kind in every precision, under the pool's names.
    void fill_pool(Link &link)
    {
        ValueMaker maker(rng, wire);
        pool.clear();
        names = NamePool();
        int n = 0;
        for (int kind : kinds)
            for (int precision : precisions)
                for (bool crs : {false, true}) {
                    if (crs && kind != VELM_KIND_MATRIX) continue;
                    std::string name = "v";
                    name += std::to_string(n++);
                    pool.push_back(name);
                    names.all.push_back(name);
                    (kind == VELM_KIND_SCALAR        ? names.scalars
                     : kind == VELM_KIND_MATRIX      ? names.matrices
                     : kind == VELM_KIND_CUBIC_ARRAY ? names.cubics
                                                     : names.vectors)
                        .push_back(name);
                    bool ended = false;
                    checked_put(link, name, maker.valid(kind, precision, crs), &ended);
                    ASSERT_FALSE(ended) << history();
                }
    }

    void exec(Link &link, const std::string &text, std::initializer_list<const char *> allowed)
    {
        std::string request = std::string(":") + std::to_string(text.size()) + ":" + text + "\n";
        if (request.size() < 32) request.resize(32, '\0');
        note("exec " + text);
        link.send(request);
        expect_reply(link, allowed, "exec " + text);
    }

    // Execute requests whose framing is wrong, or that stop half way.
    bool bad_exec(Link &link)
    {
        std::string block;
        switch (pick(8)) {
        case 0: block = ":no second colon\n"; break;
        case 1: block = ":4097:x = 1\n"; break;
        case 2: block = ":-1:x = 1\n"; break;
        case 3:
            block = std::string(":") + std::to_string(pick(10)) + ":" +
                    std::string((size_t)pick(20), 'y');
            break;
        case 4: block = ":99999999999999999999:x\n"; break;
        case 5: block = ":3:a;b\r\n"; break;
        case 6: {
            // Longer than the block and cut short: the server waits for the
            // rest until the connection ends.
            const int length = 100 + pick(3900);
            std::string r =
                std::string(":") + std::to_string(length) + ":" + std::string((size_t)length, ' ');
            r.resize(32 + (size_t)pick(length / 2));
            note(std::string("exec of ") + std::to_string(length) + " cut to " +
                 std::to_string(r.size()));
            link.send(r);
            return false;
        }
        default: {
            // The longest text, all of it there, as a program that parses or not.
            std::string text;
            ProgramGenerator gen(rng, names);
            while (text.size() < 4096) text += gen.program() + ";";
            text.resize(4096 - (size_t)pick(2));
            if (chance(50)) text.back() = ' ';
            exec(link, text, {ok, bad});
            return true;
        }
        }
        note("exec block " + block);
        link.send_block(block);
        expect_reply(link, {bad}, "exec block " + block);
        return true;
    }

    // Settings requests; keeps track of what the server now expects.
    void setting(Link &link)
    {
        static const std::vector<std::pair<std::string, std::string>> requests = {
            {"V1\n", ok},
            {"V2\n", bad},
            {"V\n", bad},
            {"T1\n", ok},
            {"T0\n", bad},
            {"T  +1\n", ok},
            {"S4\n", ok},
            {"S8\n", ok},
            {"S16\n", bad},
            {"S-4\n", bad},
            {"S 8 trailing\n", ok},
            {"L\n", ok},
            {"B\n", ok},
            {"0\n", ok},
            {"1\n", ok},
            {"C\n", ok},
            {"R\n", ok}};
        const auto &[request, answer] = requests[(size_t)pick((int)requests.size())];
        note(request);
        link.send_block(request);
        expect_reply(link, {answer.c_str()}, request);
        if (answer != ok) return;
        if (request[0] == 'S') wire.size_width = request.find('8') != std::string::npos ? 8 : 4;
        if (request[0] == 'L' || request[0] == 'B') wire.big_endian = request[0] == 'B';
        if (request[0] == '0' || request[0] == '1') wire.origin = request[0] - '0';
    }

    // A block of random bytes whose first letter starts no exchange.
    void random_block(Link &link)
    {
        std::string block(32, '\0');
        for (char &c : block) c = (char)pick(256);
        static const std::string quiet = "AbDEGHIJKMNOPUWXZ!#$%&*+-./2345?@[]^_`{|}~\n\x7f";
        block[0] = quiet[(size_t)pick((int)quiet.size())];
        note("block " + block);
        link.send(block);
        expect_reply(link, {bad}, "block " + block);
    }

    bool latency(Link &link)
    {
        note("Y");
        link.send_block("Y\n");
        expect_reply(link, {ok}, "Y");
        const int n = chance(70) ? 100 : pick(100);
        std::string bytes((size_t)n, '\0');
        for (char &c : bytes) c = (char)pick(256);
        link.send(bytes);
        if (n < 100) return false;
        if (link.recv_bytes(100) != bytes)
            ADD_FAILURE() << "latency test echo differs\n" << history();
        return true;
    }

    // One connection of random steps; ends in a random way.
    void episode()
    {
        previous_log = std::move(log);
        log.clear();
        remembered.clear();
        Link link(server.port(), timeout);
        ASSERT_TRUE(link.ok()) << "cannot connect; server running: " << server.running();
        // A new connection starts with 4-byte sizes and origin 0; the byte
        // order stays.
        wire.size_width = 4;
        wire.origin = 0;
        if (!chance(10) && !handshake(link, chance(5))) {
            note("handshake failed");
            return;
        }
        ValueMaker maker(rng, wire);
        ProgramGenerator gen(rng, names);
        bool ended = false;
        for (int steps = 1 + pick(8); steps > 0 && !ended; --steps) {
            switch (pick(16)) {
            case 0: setting(link); break;
            case 1:
            case 2:
            case 3:
            case 4: exec(link, gen.program(), {ok, bad}); break;
            case 5: ended = !bad_exec(link); break;
            case 6:
                checked_put(link, pool[(size_t)pick((int)pool.size())], maker.random_valid(),
                            &ended);
                break;
            case 7:
            case 8: {
                const std::string &name = pool[(size_t)pick((int)pool.size())];
                remember(link, name);
                checked_put(link, name, maker.damaged(), &ended);
                break;
            }
            case 9: {
                const std::string &name = pool[(size_t)pick((int)pool.size())];
                remember(link, name);
                PutPieces p = maker.random_valid();
                size_t cut = (size_t)pick((int)p.pieces.size());
                while (p.pieces[cut].empty()) --cut; // the header is never empty
                put(link, name, p, cut);
                note("put cut short");
                ended = true;
                break;
            }
            case 10: {
                std::string reply, bytes;
                const std::string name =
                    chance(50) ? "no_such_name" : std::string("nosuch") + std::to_string(pick(9));
                fetch(link, name, &reply, &bytes);
                if (reply != not_found)
                    ADD_FAILURE() << "get of an unknown name answered \"" << printable(reply)
                                  << "\"\n"
                                  << history();
                break;
            }
            case 11: {
                const std::string &name = pool[(size_t)pick((int)pool.size())];
                if (chance(25)) {
                    // A get left after the reply or an acknowledgement or two.
                    note("<" + name + " left half way");
                    link.send_block("<" + name + "\n");
                    link.recv_block();
                    for (int k = pick(3); k > 0; --k) link.send_block(ack);
                    ended = true;
                    break;
                }
                std::string reply, bytes;
                if (!fetch(link, name, &reply, &bytes)) ended = true;
                break;
            }
            case 12: random_block(link); break;
            case 13: {
                // A block of the wrong size in one send ends the connection.
                std::string b((size_t)(chance(50) ? 1 + pick(31) : 33 + pick(40)), '\0');
                for (char &c : b) c = (char)pick(256);
                // Whole blocks within it are served: none may end the server.
                for (size_t k = 0; k < b.size(); k += 32)
                    if (b[k] == 'Q') b[k] = 'q';
                note(std::string("block of ") + std::to_string(b.size()) + " bytes");
                link.send(b);
                ended = true;
                break;
            }
            case 14: ended = !latency(link); break;
            default: {
                std::string text = gen.program();
                text.resize((size_t)pick((int)text.size() + 1)); // a cut-off program
                exec(link, text, {ok, bad});
                break;
            }
            }
        }
        const Link::ending how = (Link::ending)pick(3);
        note(std::string("end ") + std::to_string((int)how));
        link.end(how);
    }

    // A variable that a refused or broken put names, as it was before the
    // put; checked after the connection.
    struct Remembered {
        std::string name, reply, bytes;
    };
    std::vector<Remembered> remembered;

    void remember(Link &link, const std::string &name)
    {
        // Fetched bytes depend on the connection's settings: compare only
        // those fetched as the check fetches them.
        if (wire.big_endian || wire.size_width != 4 || wire.origin != 0) return;
        Remembered r{name, {}, {}};
        if (fetch(link, name, &r.reply, &r.bytes)) remembered.push_back(r);
    }

    // A refused or half-sent put left its variable as it was.
    void check_untouched(Link &link)
    {
        for (const Remembered &r : remembered) {
            std::string reply, bytes;
            ASSERT_TRUE(fetch(link, r.name, &reply, &bytes)) << history();
            ASSERT_EQ(reply, r.reply) << r.name << " after a failed put\n" << history();
            ASSERT_EQ(printable(bytes), printable(r.bytes))
                << r.name << " changed by a failed put\n"
                << history();
        }
        remembered.clear();
    }

    // The server still runs and answers a get of a kept value with the
    // same bytes as at the start.
    void check_alive(size_t which)
    {
        ASSERT_TRUE(server.running()) << "server ended\n" << history() << server_output();
        Link link(server.port(), 30);
        if (!link.ok()) {
            const int status = server.wait_exit(5);
            FAIL() << "cannot connect; the server's exit status " << status << "\n"
                   << history() << server_output();
        }
        link.send_block("L\n");
        std::string answer = Link::text_of(link.recv_block());
        const bool running = server.running();
        ASSERT_EQ(answer, ok) << (running ? "server does not answer" : "server ended") << "\n"
                              << history() << server_output();
        wire.big_endian = false;
        wire.size_width = 4;
        std::string reply, bytes;
        const auto &[name, expected] = kept[which % kept.size()];
        ASSERT_TRUE(fetch(link, name, &reply, &bytes)) << history();
        ASSERT_EQ(reply, ok) << name << " lost\n" << history();
        ASSERT_EQ(printable(bytes), printable(expected)) << name << " changed\n" << history();
        check_untouched(link);
    }

    void keep_values(Link &link)
    {
        ValueMaker maker(rng, wire);
        const std::vector<std::pair<std::string, PutPieces>> values = {
            {"kept_scalar", maker.valid(1, 2)},
            {"kept_vector", maker.valid(4, 8)},
            {"kept_dense", maker.valid(16, 16)},
            {"kept_crs", maker.valid(16, 1, true)},
            {"kept_cubic", maker.valid(32, 32)}};
        for (const auto &[name, p] : values) {
            bool ended = false;
            checked_put(link, name, p, &ended);
            ASSERT_FALSE(ended);
            std::string reply, bytes;
            ASSERT_TRUE(fetch(link, name, &reply, &bytes));
            kept.emplace_back(name, bytes);
        }
    }
};

TEST_F(ProtocolFuzz, ServerSurvivesRandomRequests)
{
    ASSERT_TRUE(server.started());
    const uint64_t seed = env_number("VELM_ROBUST_SEED", 20261231);
    const uint64_t episodes = env_number("VELM_ROBUST_EPISODES", 600);
    const double budget = (double)env_number("VELM_ROBUST_SECONDS", 15);
    printf("protocol fuzz: seed %llu (VELM_ROBUST_SEED), up to %llu connections, %g s\n",
           (unsigned long long)seed, (unsigned long long)episodes, budget);
    rng.seed(seed);
    {
        Link link(server.port(), 20);
        ASSERT_TRUE(handshake(link));
        keep_values(link);
        fill_pool(link);
    }
    const auto start = std::chrono::steady_clock::now();
    uint64_t done = 0;
    for (; done < episodes; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            budget)
            break;
        if (done % 50 == 49) {
            Link link(server.port(), 20);
            ASSERT_TRUE(handshake(link));
            fill_pool(link);
        }
        episode();
        if (HasFailure()) break;
        check_alive(done);
        if (HasFailure()) break;
    }
    printf("protocol fuzz: %llu connections\n", (unsigned long long)done);
    if (HasFailure())
        printf("protocol fuzz: failed in connection %llu of seed %llu\n", (unsigned long long)done,
               (unsigned long long)seed);
    for (size_t k = 0; k < kept.size() && !HasFailure(); ++k) check_alive(k);
    // A sanitizer that reports and goes on leaves only its message behind.
    const std::string err = server.err();
    for (const char *report : {"runtime error:", "ERROR: AddressSanitizer", "ERROR: LeakSanitizer"})
        if (size_t at = err.find(report); at != std::string::npos)
            ADD_FAILURE() << "server stderr: " << err.substr(at > 2000 ? at - 2000 : 0, 6000);
}

} // namespace
} // namespace robust
