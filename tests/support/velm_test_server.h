// Test support: starts the real server binary in a temporary directory and
// talks to it over raw sockets.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "velm/object_header.h"

namespace velmtest {

// The build tree (bin/, modules/) and the default module path in it.
std::string build_dir();
std::string default_module_path();
// The Matrix Market folder (VELM_MATRIX_DIR in the environment overrides the
// configured one, the project's data/matrices).
std::string matrix_dir();

struct ServerOptions {
    // VELM_MODULE_DIR for the server; unset means the build tree's modules.
    std::string module_dir = default_module_path();
    bool unset_module_dir = false;
    // Further environment variables.
    std::vector<std::pair<std::string, std::string>> env;
    // Binary to run instead of the server (for tests of other programs).
    std::string binary;
    // Called with the working directory before the server starts.
    std::function<void(const std::string &dir)> prepare;
};

// Options for a server that loads its modules from dirs (a colon-separated
// list; empty for none).
ServerOptions modules_in(const std::string &dirs);

// A running server in its own temporary working and home directory, on a
// free port. Stopped (interrupt) and cleaned up on destruction.
class Server {
public:
    explicit Server(ServerOptions options = {});
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    const std::string &dir() const { return dir_; } // working directory and home
    std::string out() const;                        // standard output so far
    std::string err() const;                        // standard error so far
    std::string log() const;                        // server.log
    // Interrupt and wait; the exit status (-1 if it was not running).
    int stop();
    // Wait (bounded) for the process to end by itself; its exit status or -1.
    int wait_exit(double seconds = 10);
    bool running();

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int status_ = -1;
    std::string dir_;
};

// One raw TCP connection to a server.
class Connection {
public:
    explicit Connection(int port);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // A request block: the text, a NUL and zeros up to 32 bytes, in one send.
    void send_block(std::string_view text);
    void send_bytes(const void *data, size_t n);
    // Exactly n bytes; false when the connection closed first.
    bool recv_bytes(void *data, size_t n);
    // A 32-byte block as raw bytes (empty when the connection closed).
    std::string recv_block();
    // The text of a reply block up to its NUL.
    std::string reply();
    // Sends a request block and returns the reply text.
    std::string request(std::string_view text);
    // The standard handshake; returns the format names.
    std::vector<std::string> handshake(int origin = 0);
    // An execute request ":%d:%s\n" (text continues past the block if needed).
    std::string exec(std::string_view text);
    void send_ack();
    // True when the peer has closed (a read returns 0) within the timeout.
    bool peer_closed(double seconds = 5);
    void shutdown_send();

    // Put and get of scalars, vectors and cubic arrays, little-endian, 4-byte
    // size fields. Elements are raw bytes of the element type.
    struct Value {
        int32_t kind = 0, precision = 0, format_id = 0;
        std::vector<int32_t> dims; // vector: {length}; cubic: {d0, d1, d2}; matrix {rows, cols}
        std::string bytes;         // elements (or the scalar's value)
    };
    std::string put(const std::string &name, const Value &v);
    // The reply; v filled when it is "200 OK\n".
    std::string get(const std::string &name, Value *v);
    // A get of a matrix in the dense format: the header's fields in v, dims
    // {rows, cols} and the column-major element bytes. The reply; "not a
    // matrix" when a value of another kind came (read whole, so the
    // connection stays in step), "closed" when the connection ended.
    std::string get_dense(const std::string &name, Value *v);

private:
    int fd_ = -1;
};

// True for a 32-byte block that opens with "ACK".
bool is_ack(const std::string &block);
// The text of a block up to its NUL.
std::string text_of(const std::string &block);
// n bytes in which neighbours differ, so that any reordering shows.
std::string byte_pattern(size_t n);

// Helpers to build values.
Connection::Value scalar_double(double x);
Connection::Value scalar_int(int32_t x);
Connection::Value vector_double(const std::vector<double> &x, bool row = false);
std::vector<double> as_doubles(const std::string &bytes);

// A scalar of any precision holding x (T the precision's element type).
template <class T> Connection::Value scalar_of(int precision, T x)
{
    Connection::Value v;
    v.kind = VELM_KIND_SCALAR;
    v.precision = precision;
    v.bytes.assign(reinterpret_cast<const char *>(&x), sizeof x);
    return v;
}

// A column (or row) vector of any precision holding x.
template <class T>
Connection::Value vector_of(int precision, const std::vector<T> &x, bool row = false)
{
    Connection::Value v;
    v.kind = row ? VELM_KIND_ROW_VECTOR : VELM_KIND_COLUMN_VECTOR;
    v.precision = precision;
    v.dims = {static_cast<int32_t>(x.size())};
    v.bytes.assign(reinterpret_cast<const char *>(x.data()), x.size() * sizeof(T));
    return v;
}

// A value's elements as T.
template <class T> std::vector<T> values_as(const std::string &bytes)
{
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

} // namespace velmtest
