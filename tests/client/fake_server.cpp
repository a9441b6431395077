/*
 * Plays the server for one connection on a thread of its own. The constructor makes a temporary
 * home, points USERPROFILE at it, listens on a loopback port and writes that port to the
 * rendezvous file; the thread then accepts and runs the test's script on a FakePeer. What the peer
 * recorded moves to received_ as the thread ends, so it may be read only after join().
 */
#include "fake_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace velm::test {

std::string block(const std::string &text)
{
    // Cuts a longer text and fills a shorter one with NUL bytes: "200 OK\n" becomes 7 characters
    // and 25 NULs.
    std::string b = text.substr(0, 32);
    b.resize(32, '\0');
    return b;
}

// The position is the format id that tests expect in headers: 0, 1 and 2.
const std::vector<std::string> usual_formats = {"VELM:dense (column major)", "VELM:CRS",
                                                "VELM:Band"};

std::vector<std::string> after_handshake(const std::vector<std::string> &received)
{
    if (received.size() < 7) return {};
    return {received.begin() + 7, received.end()};
}

std::filesystem::path make_temporary_home()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "velm-client-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    setenv("USERPROFILE", pattern.c_str(), 1);
    return pattern;
}

std::string FakePeer::recv(std::size_t n)
{
    std::string bytes(n, '\0');
    std::size_t got = 0;
    // TCP may deliver a message in pieces. A close or timeout ends the loop early, and the short
    // result is recorded as it is.
    while (got < n) {
        ssize_t r = ::recv(sock_, bytes.data() + got, n - got, 0);
        if (r <= 0) break;
        got += static_cast<std::size_t>(r);
    }
    bytes.resize(got);
    received.push_back(bytes);
    return bytes;
}

bool FakePeer::at_end()
{
    char c;
    return ::recv(sock_, &c, 1, 0) <= 0;
}

void FakePeer::send(const void *data, std::size_t n)
{
    ::send(sock_, data, n, MSG_NOSIGNAL);
}

void FakePeer::send_block(const std::string &text)
{
    send(block(text));
}

void FakePeer::handshake(const std::vector<std::string> &formats)
{
    for (int step = 0; step < 7; ++step) {
        std::string request = recv_block();
        ok();
        if (request.rfind("F\n", 0) == 0) {
            std::string list;
            for (const auto &name : formats) list += name + "\n";
            // The size counts the newlines: 26 + 9 + 10 = 45 bytes for the usual formats.
            send_size(static_cast<int32_t>(list.size()));
            send(list);
        }
    }
}

void FakePeer::send_header(int32_t kind, int32_t precision, int32_t format_id)
{
    int32_t header[8] = {kind, precision, format_id, 0, 0, 0, 0, 0};
    send(header, sizeof header);
}

FakeServer::FakeServer(Script script) : home_(make_temporary_home())
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (::bind(listener_, reinterpret_cast<sockaddr *>(&sa), sizeof sa) != 0 ||
        ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr *>(&sa), &len) != 0)
        throw std::runtime_error("cannot listen");
    // Port 0 let the system choose a free one, so the real number is known only after getsockname.
    port_ = ntohs(sa.sin_port);
    std::ofstream(home_ / ".velm") << "127.0.0.1 " << port_ << "\n";
    thread_ = std::thread([this, script = std::move(script)] {
        int sock = ::accept(listener_, nullptr, nullptr);
        if (sock < 0) return;
        // A library that waits for the wrong thing must not hang the test.
        timeval timeout{10, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        FakePeer peer(sock);
        script(peer);
        ::shutdown(sock, SHUT_WR);
        // Reads until the library closes too; closing with unread data could reset the connection
        // and lose the last reply.
        while (!peer.at_end()) {}
        ::close(sock);
        received_ = std::move(peer.received);
    });
}

std::vector<std::string> FakeServer::join()
{
    if (thread_.joinable()) thread_.join();
    return received_;
}

FakeServer::~FakeServer()
{
    // Wakes a thread still waiting in accept, which join() would otherwise wait for. The
    // descriptor is closed only once the thread has ended.
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    join();
    if (listener_ >= 0) ::close(listener_);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

} // namespace velm::test
