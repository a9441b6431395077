// A scripted stand-in for the server: listens on a free local port, writes
// the rendezvous file into a temporary home directory (USERPROFILE), accepts
// one connection and runs a script on it in a thread. It lets the tests
// see the exact bytes the library sends and feed it replies the real server
// never sends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace velm::test {

// The server's side of one connection.
class FakePeer {
public:
    explicit FakePeer(int sock) : sock_(sock) {}

    // Exactly n bytes, or what arrived before the client closed.
    std::string recv(std::size_t n);
    std::string recv_block() { return recv(32); }
    // true when the client sends nothing more and closes.
    bool at_end();
    void send(const void *data, std::size_t n);
    void send(const std::string &bytes) { send(bytes.data(), bytes.size()); }
    void send_block(const std::string &text); // NUL-padded to 32 bytes
    void ok() { send_block("200 OK\n"); }
    void ack() { send_block("ACK"); }
    void send_size(int32_t value) { send(&value, sizeof value); }
    // Answers the seven handshake requests, listing these formats.
    void handshake(const std::vector<std::string> &formats);
    // Sends an object header.
    void send_header(int32_t kind, int32_t precision, int32_t format_id = 0);

    std::vector<std::string> received; // every block and piece, in order

private:
    int sock_;
};

class FakeServer {
public:
    using Script = std::function<void(FakePeer &)>;

    // Starts listening, writes the rendezvous file and runs the script on
    // the first connection.
    explicit FakeServer(Script script);
    ~FakeServer();

    // Waits for the script to finish; returns what the peer received.
    std::vector<std::string> join();

    const std::filesystem::path &home() const { return home_; }
    int port() const { return port_; }

private:
    std::filesystem::path home_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::vector<std::string> received_;
};

// A temporary home directory set as USERPROFILE for the test's process.
std::filesystem::path make_temporary_home();

// A 32-byte NUL-padded block, as the library sends requests.
std::string block(const std::string &text);

// The raw bytes of n elements.
template <class T> std::string bytes_of(const T *data, std::size_t n)
{
    return std::string(reinterpret_cast<const char *>(data), n * sizeof(T));
}
inline std::string size_field(int32_t value)
{
    return bytes_of(&value, 1);
}

// What the peer received after the seven handshake blocks.
std::vector<std::string> after_handshake(const std::vector<std::string> &received);

// The formats the stand-in lists unless a test says otherwise.
extern const std::vector<std::string> usual_formats;

} // namespace velm::test
