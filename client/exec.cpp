// VELM_EXEC: one program text in the command language.
#include <cstdio>
#include <cstring>
#include <string>

#include "connection.h"
#include "trace.h"
#include "velm/client.h"
#include "wire.h"

using namespace velm::client;

namespace {

int execute(const char *text)
{
    std::size_t n = std::strlen(text);
    if (n == 0) return 0;
    if (n > VELM_MAX_COMMAND_LENGTH) {
        std::fprintf(stderr, "Error: too long command");
        return -1;
    }
    if (!connection_ready()) return -1;
    std::string request(1, ':');
    request.append(std::to_string(n)).append(1, ':').append(text, n).append(1, '\n');
    // A short request travels as one zero-padded block; a longer one as
    // exactly its characters, the server reading on by the length.
    bool sent = request.size() < block_size ? send_request(request)
                                            : send_bytes(request.data(), request.size());
    if (!sent) return -1;
    trace("Request: %s", request.c_str());
    return recv_accepting_reply("execute commands") ? 0 : -1;
}

} // namespace

extern "C" int VELM_EXEC(const char *text)
{
    try {
        return execute(text ? text : "");
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "Error: out of memory\n");
        return -1;
    }
}
