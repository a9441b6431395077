/*
 * Moves blocks, sizes and arrays over a stream socket, repeating partial transfers until the full
 * count is through. The client functions go through send_bytes and recv_bytes to the two loops,
 * and settle turns the outcome into a bool, a message and the connection's state. send_all and
 * recv_all use the same loops on a socket the caller passes in, without touching the shared
 * connection.
 */
#include "wire.h"

#include <sys/socket.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "connection.h"
#include "trace.h"
#include "velm/client.h"

static_assert(std::endian::native == std::endian::little,
              "the library announces little-endian order and sends its own");

namespace velm::client {
namespace {

constexpr std::size_t max_send_piece = 1 << 20; // bytes per send call

enum class Outcome { done, socket_error, peer_closed };

Outcome send_loop(int sock, const char *data, std::size_t n, int flags)
{
    while (n > 0) {
        // MSG_NOSIGNAL makes a send to a closed peer fail with an error here; otherwise SIGPIPE
        // would by default end the host process.
        ssize_t sent = ::send(sock, data, std::min(n, max_send_piece), flags | MSG_NOSIGNAL);
        if (sent < 0) {
            // A signal interrupted the call before any byte moved, so the same piece is tried
            // again.
            if (errno == EINTR) continue;
            return Outcome::socket_error;
        }
        data += sent;
        n -= static_cast<std::size_t>(sent);
    }
    return Outcome::done;
}

Outcome recv_loop(int sock, char *buffer, std::size_t n, int flags)
{
    while (n > 0) {
        ssize_t got = ::recv(sock, buffer, n, flags);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Outcome::socket_error;
        }
        // n is above zero inside the loop, so a result of 0 can only mean that the peer has closed
        // its side.
        if (got == 0) return Outcome::peer_closed;
        buffer += got;
        n -= static_cast<std::size_t>(got);
    }
    return Outcome::done;
}

void report_socket_error()
{
    std::printf("WSAGetLastError() = %d\n", errno);
    std::fflush(stdout);
}

// After a failure part of a piece may have been transferred, so the two sides no longer agree on
// the position in the stream; the connection is marked unusable.
bool settle(Outcome outcome)
{
    switch (outcome) {
    case Outcome::done: return true;
    case Outcome::socket_error: report_socket_error(); break;
    case Outcome::peer_closed:
        std::fprintf(stderr, "Error: the server closed the connection\n");
        break;
    }
    mark_connection_unusable();
    return false;
}

} // namespace

bool send_bytes(const void *data, std::size_t n)
{
    return settle(send_loop(connection().sock, static_cast<const char *>(data), n, 0));
}

bool recv_bytes(void *data, std::size_t n)
{
    if (data) return settle(recv_loop(connection().sock, static_cast<char *>(data), n, 0));
    // Bytes to be discarded must still be read, or the next reply would start in the middle of
    // them. They pass through this buffer in pieces: 100000 bytes take 65536, then 34464.
    char sink[65536];
    while (n > 0) {
        std::size_t piece = std::min(n, sizeof sink);
        if (!settle(recv_loop(connection().sock, sink, piece, 0))) return false;
        n -= piece;
    }
    return true;
}

bool send_request(std::string_view text)
{
    char block[block_size] = {};
    // Longer text is cut at 32 bytes without notice, so callers check the length first, as put
    // does with variable_name_fits.
    std::memcpy(block, text.data(), std::min(text.size(), block_size));
    return send_bytes(block, block_size);
}

bool recv_reply(Reply &reply)
{
    // Clears all 33 bytes; the receive fills 32 at most, which leaves the last one as terminator.
    std::memset(reply.text, 0, sizeof reply.text);
    return recv_bytes(reply.text, block_size);
}

bool recv_accepting_reply(const char *action)
{
    Reply reply;
    if (!recv_reply(reply)) return false;
    trace("Response: %s", reply.text);
    if (reply.ok()) return true;
    // A refusal is not a failed transfer: the whole block was read, so the connection stays
    // usable.
    std::fprintf(stderr, "Error: failed to %s: %s", action, reply.text);
    return false;
}

bool send_ack()
{
    return send_request("ACK");
}

// Waits for one full block and does not look at its content.
bool recv_ack()
{
    char block[block_size];
    return recv_bytes(block, block_size);
}

bool send_size(int32_t value)
{
    return send_bytes(&value, sizeof value);
}

bool recv_size(int32_t &value)
{
    return recv_bytes(&value, sizeof value);
}

} // namespace velm::client

using velm::client::Outcome;

namespace {

int64_t settle_all(Outcome outcome, int64_t n)
{
    if (outcome == Outcome::socket_error) velm::client::report_socket_error();
    return outcome == Outcome::done ? n : -1;
}

} // namespace

extern "C" int64_t send_all(int sock, const char *data, int64_t n, int flags)
{
    // A negative count would become a huge size_t in the cast below.
    if (n < 0) return -1;
    return settle_all(velm::client::send_loop(sock, data, static_cast<std::size_t>(n), flags), n);
}

extern "C" int64_t recv_all(int sock, char *buffer, int64_t n, int flags)
{
    if (n < 0) return -1;
    return settle_all(velm::client::recv_loop(sock, buffer, static_cast<std::size_t>(n), flags), n);
}
