// What the server has agreed with the client on the current connection.
#pragma once

namespace velm {

struct session {
    // The client's byte order differs from the server's. It outlives the
    // connection: an announcement stays in force for later clients, and
    // until the first one the server converts nothing.
    bool reverse_order = false;
    int size_width = 4;  // bytes of a size field on the wire, 4 or 8
    int origin = 0;      // index origin of compressed-row arrays on the wire
    int array_order = 1; // announced by the client (C or R), read by nothing
};

// One connection at a time: the record of the one being served.
extern session current_session_record;
inline session &current_session()
{
    return current_session_record;
}

// A new connection: size width 4, origin 0 and column-major order again;
// the byte order stays.
void begin_session();

} // namespace velm
