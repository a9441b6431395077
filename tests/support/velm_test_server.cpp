#include "velm_test_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace velmtest {

namespace fs = std::filesystem;

std::string build_dir()
{
    return VELM_BUILD_DIR;
}

std::string default_module_path()
{
    return build_dir() + "/modules/formats:" + build_dir() + "/modules";
}

std::string matrix_dir()
{
    const char *env = getenv("VELM_MATRIX_DIR");
    return env && *env ? env : VELM_MATRIX_DIR_DEFAULT;
}

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int free_port()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

int port_from_rendezvous(const std::string &path)
{
    std::ifstream in(path);
    std::string host;
    int port = 0;
    if (in >> host >> port) return port;
    return 0;
}

} // namespace

Server::Server(ServerOptions options)
{
    char tmpl[] = "/tmp/velm-test-XXXXXX";
    dir_ = mkdtemp(tmpl);
    if (options.prepare) options.prepare(dir_);
    const std::string binary =
        options.binary.empty() ? build_dir() + "/bin/velm-server" : options.binary;
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        const int port = free_port();
        fs::remove(dir_ + "/.velm");
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0) _exit(127);
            int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(err, 2);
            setenv("USERPROFILE", dir_.c_str(), 1);
            setenv("VELM_PORT", std::to_string(port).c_str(), 1);
            if (options.unset_module_dir)
                unsetenv("VELM_MODULE_DIR");
            else
                setenv("VELM_MODULE_DIR", options.module_dir.c_str(), 1);
            for (auto &[k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
            execl(binary.c_str(), binary.c_str(), (char *)nullptr);
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (int p = port_from_rendezvous(dir_ + "/.velm"); p == port) {
                port_ = p;
                break;
            }
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

Server::~Server()
{
    stop();
    std::error_code ec;
    if (!getenv("VELM_KEEP_TEST_DIRS")) fs::remove_all(dir_, ec);
}

std::string Server::out() const
{
    return read_file(dir_ + "/stdout.txt");
}

std::string Server::err() const
{
    return read_file(dir_ + "/stderr.txt");
}

std::string Server::log() const
{
    return read_file(dir_ + "/server.log");
}

int Server::stop()
{
    if (pid_ <= 0) return status_;
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

int Server::wait_exit(double seconds)
{
    if (pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return status_;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

bool Server::running()
{
    if (pid_ <= 0) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

Connection::Connection(int port)
{
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        close(fd_);
        fd_ = -1;
    }
    timeval tv = {20, 0}; // a broken test fails instead of hanging
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

Connection::~Connection()
{
    if (fd_ >= 0) close(fd_);
}

void Connection::send_bytes(const void *data, size_t n)
{
    auto *p = static_cast<const char *>(data);
    while (n > 0) {
        ssize_t k = send(fd_, p, n, MSG_NOSIGNAL);
        if (k <= 0) return;
        p += k;
        n -= (size_t)k;
    }
}

void Connection::send_block(std::string_view text)
{
    char block[32] = {};
    memcpy(block, text.data(), text.size() < 31 ? text.size() : 31);
    send_bytes(block, sizeof block);
}

bool Connection::recv_bytes(void *data, size_t n)
{
    auto *p = static_cast<char *>(data);
    while (n > 0) {
        ssize_t k = recv(fd_, p, n, 0);
        if (k <= 0) return false;
        p += k;
        n -= (size_t)k;
    }
    return true;
}

std::string Connection::recv_block()
{
    std::string b(32, '\0');
    if (!recv_bytes(b.data(), 32)) return {};
    return b;
}

std::string Connection::reply()
{
    return text_of(recv_block());
}

bool is_ack(const std::string &block)
{
    return block.size() == 32 && block.compare(0, 3, "ACK") == 0;
}

std::string text_of(const std::string &block)
{
    return block.substr(0, block.find('\0'));
}

std::string Connection::request(std::string_view text)
{
    send_block(text);
    return reply();
}

std::vector<std::string> Connection::handshake(int origin)
{
    std::vector<std::string> names;
    request("V1\n");
    request("L\n");
    request("S4\n");
    if (request("F\n").starts_with("200")) {
        int32_t total = 0;
        recv_bytes(&total, 4);
        std::string list((size_t)total, '\0');
        recv_bytes(list.data(), list.size());
        std::stringstream s(list);
        for (std::string line; std::getline(s, line);) names.push_back(line);
    }
    request(origin ? "1\n" : "0\n");
    request("C\n");
    request("T1\n");
    return names;
}

std::string Connection::exec(std::string_view text)
{
    std::string r(":");
    r += std::to_string(text.size());
    r += ':';
    r.append(text);
    r += '\n';
    if (r.size() < 32) r.resize(32, '\0');
    send_bytes(r.data(), r.size());
    return reply();
}

void Connection::send_ack()
{
    char ack[32] = "ACK";
    send_bytes(ack, sizeof ack);
}

bool Connection::peer_closed(double seconds)
{
    pollfd p = {fd_, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[256];
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 50) > 0) {
            ssize_t k = recv(fd_, buf, sizeof buf, 0);
            if (k <= 0) return true;
        }
    }
    return false;
}

void Connection::shutdown_send()
{
    ::shutdown(fd_, SHUT_WR);
}

ServerOptions modules_in(const std::string &dirs)
{
    ServerOptions o;
    o.module_dir = dirs;
    return o;
}

std::string byte_pattern(size_t n)
{
    std::string s(n, '\0');
    for (size_t k = 0; k < n; ++k) s[k] = (char)(k * 7 + 3);
    return s;
}

std::string Connection::put(const std::string &name, const Value &v)
{
    send_block(">" + name + "\n");
    std::string first = recv_block(); // ACK
    if (!first.starts_with("ACK")) return first.substr(0, first.find('\0'));
    int32_t header[8] = {v.kind, v.precision, v.format_id, 0, 0, 0, 0, 0};
    send_bytes(header, sizeof header);
    recv_block();
    for (size_t k = 0; k < v.dims.size(); ++k) {
        send_bytes(&v.dims[k], 4);
        recv_block();
    }
    send_bytes(v.bytes.data(), v.bytes.size());
    return reply();
}

std::string Connection::get(const std::string &name, Value *v)
{
    std::string r = request("<" + name + "\n");
    if (!r.starts_with("200")) return r;
    send_ack();
    int32_t header[8];
    if (!recv_bytes(header, sizeof header)) return "closed";
    v->kind = header[0];
    v->precision = header[1];
    v->format_id = header[2];
    v->dims.clear();
    int64_t count = 1;
    int ndims = v->kind == VELM_KIND_SCALAR                                               ? 0
                : (v->kind == VELM_KIND_COLUMN_VECTOR || v->kind == VELM_KIND_ROW_VECTOR) ? 1
                : v->kind == VELM_KIND_CUBIC_ARRAY                                        ? 3
                                                                                          : -1;
    send_ack();
    if (ndims < 0) return r; // header only
    for (int k = 0; k < ndims; ++k) {
        int32_t d;
        recv_bytes(&d, 4);
        v->dims.push_back(d);
        count *= d;
        send_ack();
    }
    v->bytes.assign((size_t)(count * velm_element_size(v->precision)), '\0');
    recv_bytes(v->bytes.data(), v->bytes.size());
    return r;
}

std::string Connection::get_dense(const std::string &name, Value *v)
{
    const std::string r = get(name, v);
    if (!r.starts_with("200")) return r;
    if (v->kind != VELM_KIND_MATRIX) return "not a matrix";
    // get stopped after the header and its acknowledgement.
    v->dims.assign(2, 0);
    recv_bytes(&v->dims[0], 4);
    send_ack();
    recv_bytes(&v->dims[1], 4);
    send_ack();
    v->bytes.assign(
        (size_t)v->dims[0] * (size_t)v->dims[1] * (size_t)velm_element_size(v->precision), '\0');
    if (!recv_bytes(v->bytes.data(), v->bytes.size())) return "closed";
    return r;
}

Connection::Value scalar_double(double x)
{
    Connection::Value v;
    v.kind = VELM_KIND_SCALAR;
    v.precision = VELM_PREC_DOUBLE;
    v.bytes.assign(reinterpret_cast<const char *>(&x), 8);
    return v;
}

Connection::Value scalar_int(int32_t x)
{
    Connection::Value v;
    v.kind = VELM_KIND_SCALAR;
    v.precision = VELM_PREC_INT;
    v.bytes.assign(reinterpret_cast<const char *>(&x), 4);
    return v;
}

Connection::Value vector_double(const std::vector<double> &x, bool row)
{
    Connection::Value v;
    v.kind = row ? VELM_KIND_ROW_VECTOR : VELM_KIND_COLUMN_VECTOR;
    v.precision = VELM_PREC_DOUBLE;
    v.dims = {(int32_t)x.size()};
    v.bytes.assign(reinterpret_cast<const char *>(x.data()), x.size() * 8);
    return v;
}

std::vector<double> as_doubles(const std::string &bytes)
{
    std::vector<double> x(bytes.size() / 8);
    memcpy(x.data(), bytes.data(), x.size() * 8);
    return x;
}

} // namespace velmtest
