// The library's one connection to the server and the format list that the
// server sent during the handshake.
#pragma once

#include <string>
#include <vector>

namespace velm::client {

struct Connection {
    enum class State {
        closed,  // no socket
        ready,   // handshake done, replies in step with requests
        unusable // a transfer failed part-way: the socket is out of step
    };
    int sock = -1;
    State state = State::closed;
    std::vector<std::string> formats; // position = the server's format id
};

Connection &connection();

// True when requests may be sent; otherwise prints why not.
bool connection_ready();

// After a failed transfer: no further request may be sent on the socket,
// since what the server sends next is no longer known. VELM_FINALIZE still
// closes it.
void mark_connection_unusable();

// Position of name in the format list, -1 when the server did not list it.
int format_id_of(const char *name);

} // namespace velm::client

extern "C" int VELM_INIT_1(int origin) __attribute__((visibility("hidden")));
