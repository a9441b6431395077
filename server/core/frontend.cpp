// The TCP listener: one client at a time, the rendezvous file, the interrupt
// handler.
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/frontend.h"
#include "core/log.h"
#include "core/request_loop.h"
#include "core/session.h"
#include "core/var.h"
#include "velm/diag.h"
#include "velm/home_dir.h"
#include "velm/velm.h"

int velm_log_descriptor(void);

namespace {

volatile sig_atomic_t listen_fd = -1;
volatile sig_atomic_t client_fd = -1;
volatile sig_atomic_t log_fd = -1;

int listen_port()
{
    const char *value = getenv("VELM_PORT");
    if (!value) return 0;
    return (int)(strtol(value, nullptr, 10) % 65536 + 65536) % 65536;
}

// The system host name when it resolves, so that clients can connect to it;
// else "localhost".
std::string host_name()
{
    char name[257] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    struct addrinfo hints = {}, *found = nullptr;
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0) return "localhost";
    freeaddrinfo(found);
    return name;
}

void write_rendezvous(const std::string &host, int port)
{
    const char *home = velm_home_directory();
    if (!home) return;
    std::string path = std::string(home) + "/.velm";
    FILE *f = fopen(path.c_str(), "w");
    if (!f) return;
    fprintf(f, "%s %d\n", host.c_str(), port);
    fclose(f);
}

void close_connection(int sock)
{
    shutdown(sock, SHUT_WR);
    char drain[256];
    while (true) {
        ssize_t n = recv(sock, drain, sizeof drain, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) velm::error("recv(2) failed while closing client socket (ignored)");
        if (n <= 0) break;
    }
    close(sock);
}

void report_leaks()
{
    int leaked = var_count_temp();
    if (leaked > 0) printf("*** %d temporary variable%s leaked\n", leaked, leaked == 1 ? "" : "s");
}

} // namespace

extern "C" {

void sighandler(int sig)
{
    if (sig != SIGINT) return;
    if (client_fd >= 0) close(client_fd);
    if (listen_fd >= 0) close(listen_fd);
    if (log_fd >= 0) close(log_fd);
    _exit(1);
}

int frontend(void)
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        perror("socket");
        exit(1);
    }
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons((uint16_t)listen_port());
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        velm::error("cannot bind to port %d: %s", listen_port(), strerror(errno));
        exit(1);
    }
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    if (listen(fd, 1) != 0) {
        velm::error("cannot listen: %s", strerror(errno));
        exit(1);
    }
    listen_fd = fd;
    log_fd = velm_log_descriptor();
    write_rendezvous(host_name(), ntohs(addr.sin_port));
    fflush(stdout);

    int result = 1;
    while (result != 0) {
        velm::begin_session();
        int sock;
        do {
            sock = accept(fd, nullptr, nullptr);
        } while (sock < 0 && errno == EINTR);
        if (sock < 0) continue;
        // Replies go out in several small sends (a reply block, then a length,
        // then the data); without this each one waits for the client's
        // delayed acknowledgement.
        int no_delay = 1;
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
        client_fd = sock;
        result = cmd_loop(sock);
        close_connection(sock);
        client_fd = -1;
        report_leaks();
        fflush(stdout);
    }
    close(fd);
    listen_fd = -1;
    velm_log_finish();
    log_fd = -1;
    return 0;
}

} // extern "C"
