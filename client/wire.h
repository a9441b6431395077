// Blocks and pieces on the connection's socket: 32-byte request, reply and
// ACK blocks, 4-byte size fields and raw arrays, all in the little-endian
// order the library announces.
//
// Every function returns false after a failed transfer; it has then printed
// the reason and marked the connection unusable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velm::client {

inline constexpr std::size_t block_size = 32;

struct Reply {
    char text[block_size + 1] = {}; // the block as text, always terminated
    bool ok() const { return text[0] == '2' && text[1] == '0' && text[2] == '0'; }
};

bool send_bytes(const void *data, std::size_t n);
// A null destination receives and discards the n bytes.
bool recv_bytes(void *data, std::size_t n);

// text of at most 32 characters goes out as one block, NUL-padded.
bool send_request(std::string_view text);
bool recv_reply(Reply &reply);
// The reply to a request, traced; any reply but "200 ..." is printed as
// "Error: failed to <action>: <reply>" and gives false.
bool recv_accepting_reply(const char *action);
bool send_ack();
bool recv_ack();
bool send_size(int32_t value);
bool recv_size(int32_t &value);

} // namespace velm::client
