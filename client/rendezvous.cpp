/*
 * Finds the server by reading one line from a file in the home directory and splitting it into a
 * host and a port. read_rendezvous_file handles the file and the messages, while
 * parse_rendezvous_line works on text alone and prints nothing. A missing home directory, an
 * unopenable file and a malformed line each give nullopt.
 */
#include "rendezvous.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>

#include "velm/home_dir.h"

namespace velm::client {
namespace {

constexpr int max_line_length = 255;

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Cuts the next blank-separated field off the front of rest: "ab 80" returns "ab" and leaves "
// 80". At the end of the text it returns an empty view.
std::string_view next_field(std::string_view &rest)
{
    std::size_t start = 0;
    while (start < rest.size() && is_blank(rest[start])) ++start;
    std::size_t end = start;
    while (end < rest.size() && !is_blank(rest[end])) ++end;
    std::string_view field = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return field;
}

} // namespace

std::optional<ServerAddress> parse_rendezvous_line(std::string_view line)
{
    std::string_view host = next_field(line);
    std::string_view port_text = next_field(line);
    if (host.empty() || port_text.empty()) return std::nullopt;
    int port = 0;
    auto [end, error] =
        std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // The number must use up the whole field, so "80x" is refused; further fields on the line are
    // ignored.
    if (error != std::errc() || end != port_text.data() + port_text.size()) return std::nullopt;
    if (port < 1 || port > 65535) return std::nullopt;
    return ServerAddress{std::string(host), port};
}

std::optional<ServerAddress> read_rendezvous_file()
{
    const char *home = velm_home_directory();
    if (!home) {
        std::fprintf(stderr, "Error: no home directory to find the rendezvous file in\n");
        return std::nullopt;
    }
    std::string path = std::string(home) + "/.velm";
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) {
        std::fprintf(stderr, "Error: cannot open rendezvous file %s: %s (is the server running?)\n",
                     path.c_str(), std::strerror(errno));
        return std::nullopt;
    }
    char line[max_line_length + 1];
    // An empty or unreadable file leaves the buffer unset, so it is made an empty line, which the
    // parser refuses.
    if (!std::fgets(line, sizeof line, file.get())) line[0] = '\0';
    auto address = parse_rendezvous_line(line);
    if (!address)
        std::fprintf(stderr, "Error: rendezvous file %s does not hold \"host port\"\n",
                     path.c_str());
    return address;
}

} // namespace velm::client
