// The request loop: one 32-byte request block at a time, until the client
// closes the connection or asks the server to quit.
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/names.h"
#include "core/request_loop.h"
#include "core/session.h"
#include "core/transfer.h"
#include "core/var.h"
#include "interp/interp.h"
#include "parser/syntax_tree.h"
#include "velm/velm.h"

namespace {

constexpr size_t block_size = 32;
constexpr long max_text_length = 4096;

enum loop_result { keep_going = -1, quit_requested = 0, connection_ended = 1 };

void reply(int sock, const char *text)
{
    char block[block_size] = {};
    snprintf(block, sizeof block, "%s", text);
    send_all(sock, block, sizeof block, 0);
}

const char *ok = "200 OK\n";
const char *bad_request = "400 Bad Request\n";
const char *not_found = "404 Not Found\n";

// The number after a request letter, up to the first newline: leading blanks
// and a sign allowed, digits up to the first non-digit, none reads as 0.
long request_number(const char *text)
{
    const std::string line(text, strcspn(text, "\n"));
    return strtol(line.c_str(), nullptr, 10);
}

// A put or get request's name: up to the first blank, tab or newline.
std::string request_name(const char *text)
{
    return std::string(text, strcspn(text, " \t\n"));
}

void put(int sock, const char *text, loop_result *result)
{
    std::string name = request_name(text);
    bool in_step = false;
    velm_object *object = velm::recv_object(sock, &in_step);
    if (!object) {
        reply(sock, bad_request);
        // Bytes the client still sends for a refused object would be read
        // as requests: end the connection instead.
        if (!in_step) *result = connection_ended;
        return;
    }
    reply(sock, ok);
    var_free(name.c_str());
    var_add(name.c_str(), object);
}

void get(int sock, const char *text)
{
    std::string name = request_name(text);
    velm_object *object = var_get(name.c_str());
    if (!object) {
        reply(sock, not_found);
        return;
    }
    reply(sock, ok);
    velm::send_object(sock, object);
}

// One statement; memory exhausted inside a container of the interpreter or
// a module fails the statement like any other failure.
int run_statement(statement *s)
{
    try {
        return execute_statement(s);
    } catch (const std::bad_alloc &) {
        velm::error("out of memory");
        return -1;
    }
}

void run_program(program *p)
{
    for (int32_t k = 0; k < p->count; ++k)
        if (run_statement(p->statements[k]) < 0) break;
    printf("exec: \"%s\" completed.\n", p->text);
    free_program(p);
}

// ":%d:%s\n" — the text may continue beyond the request block.
loop_result execute(int sock, const char *block_text, const char *block)
{
    const char *second = strchr(block_text + 1, ':');
    if (!second) {
        reply(sock, bad_request);
        return keep_going;
    }
    std::string digits(block_text + 1, second);
    long length = strtol(digits.c_str(), nullptr, 10);
    if (length < 0 || length > max_text_length) {
        reply(sock, bad_request);
        return keep_going;
    }
    const size_t colon = (size_t)(second - block_text);
    const size_t total = colon + 1 + (size_t)length + 1;
    std::string request(block, block_size);
    if (total > block_size) {
        request.resize(total);
        if (recv_all(sock, request.data() + block_size, total - block_size, 0) < 0)
            return connection_ended;
    }
    const char *text = request.data() + colon + 1;
    const void *newline = memchr(text, '\n', (size_t)length + 1);
    if (!newline) {
        reply(sock, bad_request);
        return keep_going;
    }
    std::string source(text, static_cast<const char *>(newline));
    program *p = parse_program(source.c_str());
    if (!p) {
        reply(sock, bad_request);
        return keep_going;
    }
    reply(sock, ok);
    run_program(p);
    return keep_going;
}

void format_list(int sock)
{
    reply(sock, ok);
    int32_t total = 0;
    const int n = velm_get_number_of_formats();
    for (int id = 0; id < n; ++id) total += (int32_t)strlen(velm_find_format_name(id)) + 1;
    send_size(sock, &total);
    for (int id = 0; id < n; ++id) {
        std::string line = std::string(velm_find_format_name(id)) + "\n";
        send_all(sock, line.data(), line.size(), 0);
    }
}

void latency_test(int sock)
{
    reply(sock, ok);
    for (int k = 0; k < 100; ++k) {
        char byte;
        recv_all(sock, &byte, 1, 0);
        send_all(sock, &byte, 1, 0);
    }
    printf("latency test: done.\n");
}

bool expect_one(const char *text)
{
    return request_number(text) == 1;
}

loop_result dispatch(int sock, const char *block)
{
    char text[block_size + 1];
    memcpy(text, block, block_size);
    text[block_size] = '\0';
    const char *rest = text + 1;
    loop_result result = keep_going;
    switch (text[0]) {
    case 'Q': return quit_requested;
    case 'B':
        set_endian(1234);
        reply(sock, ok);
        break;
    case 'L':
        set_endian(3412);
        reply(sock, ok);
        break;
    case 'C':
        set_array_format(1);
        reply(sock, ok);
        break;
    case 'R':
        set_array_format(2);
        reply(sock, ok);
        break;
    case '0':
        set_origin(0);
        reply(sock, ok);
        break;
    case '1':
        set_origin(1);
        reply(sock, ok);
        break;
    case 'V':
    case 'T': reply(sock, expect_one(rest) ? ok : bad_request); break;
    case 'S': {
        long width = request_number(rest);
        if (width == 4 || width == 8) {
            set_size((int)width);
            reply(sock, ok);
        } else {
            reply(sock, bad_request);
        }
        break;
    }
    case 'F': format_list(sock); break;
    case '>': put(sock, rest, &result); break;
    case '<': get(sock, rest); break;
    case ':': result = execute(sock, text, block); break;
    case 'Y': latency_test(sock); break;
    default:
        velm::error("bad request: \"%s\"", text);
        reply(sock, bad_request);
        break;
    }
    return result;
}

} // namespace

extern "C" {

VELM_EXPORT int velm_get_origin(void)
{
    return velm::current_session().origin;
}

void set_origin(int value)
{
    velm::current_session().origin = value;
}

void set_array_format(int value)
{
    velm::current_session().array_order = value;
}

int cmd_loop(int sock)
{
    while (true) {
        char block[block_size];
        ssize_t n;
        do {
            n = recv(sock, block, block_size, 0);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return connection_ended;
        if (n != (ssize_t)block_size) {
            velm::error("received %d byte%s.", (int)n, n == 1 ? "" : "s");
            return connection_ended;
        }
        loop_result result = dispatch(sock, block);
        fflush(stdout);
        if (result != keep_going) return result;
    }
}

} // extern "C"
