/*
 * Opens, negotiates and closes the process's single TCP connection to the server, and answers
 * lookups in the format list received on the way. Initialization reads the server address,
 * connects, then runs the handshake in a fixed order; a failure after the connect closes the
 * socket again. The functions share the one record behind connection(), in which a socket of -1
 * and the closed state go together. A transfer that breaks off later marks the record unusable,
 * and it stays so until VELM_FINALIZE closes it.
 */
#include "connection.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "rendezvous.h"
#include "trace.h"
#include "velm/client.h"
#include "wire.h"

namespace velm::client {

Connection &connection()
{
    // Built on the first call, so it does not depend on the initialization order of other static
    // objects.
    static Connection the_connection;
    return the_connection;
}

bool connection_ready()
{
    switch (connection().state) {
    case Connection::State::ready: return true;
    case Connection::State::closed:
        std::fprintf(stderr, "Error: not connected to the server\n");
        return false;
    case Connection::State::unusable:
        std::fprintf(stderr, "Error: the connection to the server broke off in an earlier call\n");
        return false;
    }
    // Reached only by a value outside the enumerators. Without a default label the compiler can
    // warn when a new state is not handled above.
    return false;
}

void mark_connection_unusable()
{
    // A closed record stays closed; otherwise connection_ready() would report a broken connection
    // where there is none.
    if (connection().state == Connection::State::ready)
        connection().state = Connection::State::unusable;
}

// Exact comparison, blanks and case included. If a name were listed twice, the lower id would win.
int format_id_of(const char *name)
{
    const auto &formats = connection().formats;
    for (std::size_t id = 0; id < formats.size(); ++id)
        if (formats[id] == name) return static_cast<int>(id);
    return -1;
}

namespace {

bool resolve(const ServerAddress &address, sockaddr_in &sa)
{
    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    int error = ::getaddrinfo(address.host.c_str(), nullptr, &hints, &found);
    if (error != 0 || !found) {
        std::fprintf(stderr, "Error: cannot resolve host name \"%s\": %s\n", address.host.c_str(),
                     gai_strerror(error));
        return false;
    }
    // Copied by value because the list is freed before returning. Only the first address found is
    // tried.
    sa = *reinterpret_cast<const sockaddr_in *>(found->ai_addr);
    sa.sin_family = AF_INET;
    // The lookup was given no service, so the port is filled in here, in network byte order.
    sa.sin_port = htons(static_cast<uint16_t>(address.port));
    ::freeaddrinfo(found);
    return true;
}

int open_connected_socket(const ServerAddress &address)
{
    sockaddr_in sa{};
    if (!resolve(address, sa)) return -1;
    // Close-on-exec keeps programs started by this process from inheriting the socket and holding
    // the connection open.
    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        std::fprintf(stderr, "Error: cannot create a socket: %s\n", std::strerror(errno));
        return -1;
    }
    if (::connect(sock, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0) {
        std::fprintf(stderr, "connect: %s\n", std::strerror(errno));
        ::close(sock);
        return -1;
    }
    // Every request waits for its answer: small blocks must not linger.
    int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return sock;
}

// The list that follows the reply to "F": a size field with the total
// length, then each name followed by a newline.
bool recv_format_names()
{
    auto &formats = connection().formats;
    // Ids are positions, so names left from an earlier handshake would shift every new one.
    formats.clear();
    int32_t length = 0;
    if (!recv_size(length)) return false;
    // Must precede the cast below, which would turn a negative length into a huge allocation.
    if (length < 0) {
        std::fprintf(stderr, "Error: format list of negative length %d\n", length);
        return false;
    }
    if (length == 0) return true;
    std::string list(static_cast<std::size_t>(length), '\0');
    if (!recv_bytes(list.data(), list.size())) return false;
    std::size_t count = 0;
    // Counting newlines first guarantees that each find() below succeeds. "a\nbc\n" gives count 2
    // and the names at 0 to 1 and 2 to 4; text after the last newline would be ignored.
    for (char c : list) count += c == '\n';
    trace("number of formats = %d\n", static_cast<int>(count));
    std::size_t start = 0;
    for (std::size_t id = 0; id < count; ++id) {
        std::size_t end = list.find('\n', start);
        formats.emplace_back(list, start, end - start);
        trace("  %d: \"%s\"\n", static_cast<int>(id), formats.back().c_str());
        start = end + 1;
    }
    return true;
}

// error_line is used as a printf format and must contain exactly one %s, which receives the
// server's reply text. When the exchange itself fails, that line is not printed.
bool announce(const std::string &request, const char *error_line)
{
    Reply reply;
    if (!send_request(request) || !recv_reply(reply)) return false;
    if (reply.ok()) return true;
    std::fprintf(stderr, error_line, reply.text);
    return false;
}

bool handshake(int origin)
{
    if (!announce("V1\n", "Error: failed to inform protocol version: %s")) return false;
    if (!announce("L\n", "Error: failed to inform endianness: %s")) return false;
    if (!announce("S4\n", "Error: failed to inform size of size_t: %s")) return false;
    Reply reply;
    if (!send_request("F\n") || !recv_reply(reply)) return false;
    if (!reply.ok()) {
        std::fprintf(stderr, "Error: failed to receive list of format names");
        return false;
    }
    // The list follows the reply directly, so it must be read in full before the next request;
    // otherwise its bytes would be taken for the next reply.
    if (!recv_format_names()) return false;
    if (!announce(std::to_string(origin) + "\n", "Error: failed to inform origin: %s"))
        return false;
    if (!announce("C\n", "Error: failed to inform array format: %s")) return false;
    return announce("T1\n", "Error: failed to inform number of processes: %s");
}

// Drops the connection at once, without the draining that finalize_connection() does. It may also
// be called when no socket is open.
void discard_connection()
{
    auto &c = connection();
    if (c.sock >= 0) ::close(c.sock);
    c.sock = -1;
    c.state = Connection::State::closed;
    c.formats.clear();
}

int init_connection(int origin)
{
    read_debug_switch();
    // Tests the socket rather than the state, so an unusable connection also has to be finalized
    // before a new one can be opened.
    if (connection().sock >= 0) {
        std::fprintf(stderr, "Error: already connected to the server\n");
        return -1;
    }
    auto address = read_rendezvous_file();
    if (!address) return -1;
    int sock = open_connected_socket(*address);
    if (sock < 0) return -1;
    trace("connected to %s on port %d\n", address->host.c_str(), address->port);
    auto &c = connection();
    // Stored before the handshake, whose send and receive calls are given no socket of their own.
    c.sock = sock;
    c.state = Connection::State::ready;
    if (!handshake(origin)) {
        discard_connection();
        return -1;
    }
    return 0;
}

int finalize_connection()
{
    auto &c = connection();
    // This ends the life of pointers from velm_get_format_name(), including the format_name that
    // VELM_GET stores in a matrix record.
    c.formats.clear();
    c.formats.shrink_to_fit();
    if (c.sock < 0) return -1;
    ::shutdown(c.sock, SHUT_WR);
    char buffer[256];
    for (;;) {
        // Only the sending side was shut down, so this discards whatever still arrives and waits
        // until the server closes its side, when recv returns 0. An interrupted call is repeated.
        ssize_t got = ::recv(c.sock, buffer, sizeof buffer, 0);
        if (got > 0) continue;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) std::fprintf(stderr, "Error: recv(2) failed while closing socket (ignored)\n");
        break;
    }
    int result = ::close(c.sock);
    c.sock = -1;
    c.state = Connection::State::closed;
    return result;
}

} // namespace
} // namespace velm::client

using namespace velm::client;

// Exceptions must not leave a function called from C or Fortran, so exhausted memory becomes -1,
// with any half-open connection closed.
extern "C" int VELM_INIT_1(int origin)
{
    try {
        return init_connection(origin);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Error: out of memory\n");
        discard_connection();
        return -1;
    }
}

extern "C" int VELM_INIT(void)
{
    return VELM_INIT_1(0);
}

extern "C" int VELM_FINALIZE(void)
{
    return finalize_connection();
}

extern "C" const char *velm_get_format_name(int id)
{
    // Valid ids run from 0 to size - 1: with three formats, id 3 gives null. The pointer refers to
    // the stored string, so the caller must not free it.
    const auto &formats = connection().formats;
    if (id < 0 || static_cast<std::size_t>(id) >= formats.size()) return nullptr;
    return formats[static_cast<std::size_t>(id)].c_str();
}

extern "C" int velm_get_format_id(const char *name)
{
    return name ? format_id_of(name) : -1;
}

extern "C" int velm_get_number_of_formats(void)
{
    // 0 before a successful VELM_INIT and after VELM_FINALIZE, since both leave the list empty.
    return static_cast<int>(connection().formats.size());
}
