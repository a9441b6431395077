// The rendezvous file ".velm" in the home directory, where the server
// publishes its host name and port.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velm::client {

struct ServerAddress {
    std::string host;
    int port = 0;
};

// "host port": both fields required, the port a decimal number 1-65535.
std::optional<ServerAddress> parse_rendezvous_line(std::string_view line);

// Reads the file's first line; prints the reason on standard error when the
// file is missing, unreadable or malformed.
std::optional<ServerAddress> read_rendezvous_file();

} // namespace velm::client
