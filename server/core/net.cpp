// Wire primitives: exact sends and receives, ACK blocks, size fields and
// item arrays in the client's byte order.
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/names.h"
#include "core/session.h"
#include "velm/velm.h"

namespace {

constexpr const char *unit = "net";
constexpr size_t chunk_bytes = 4096;

bool reversed()
{
    return velm::current_session().reverse_order;
}

uint32_t reverse_32(uint32_t v)
{
    return __builtin_bswap32(v);
}

uint64_t reverse_64(uint64_t v)
{
    return __builtin_bswap64(v);
}

void reverse_32_array(void *items, size_t count)
{
    auto *p = static_cast<uint32_t *>(items);
    for (size_t k = 0; k < count; ++k) p[k] = reverse_32(p[k]);
}

void reverse_64_array(void *items, size_t count)
{
    auto *p = static_cast<uint64_t *>(items);
    for (size_t k = 0; k < count; ++k) p[k] = reverse_64(p[k]);
}

uint32_t conv_32(uint32_t v)
{
    return reversed() ? reverse_32(v) : v;
}

uint64_t conv_64(uint64_t v)
{
    return reversed() ? reverse_64(v) : v;
}

// Items travel in chunks of 4096 bytes when they must be converted; in the
// client's own order they need no staging and go in one piece.
int recv_items(int sock, void *items, size_t count, size_t item_size, int flags)
{
    if (count > SIZE_MAX / item_size) return -1;
    auto *bytes = static_cast<char *>(items);
    size_t total = count * item_size;
    if (!reversed()) return total == 0 || recv_all(sock, bytes, total, flags) >= 0 ? 0 : -1;
    for (size_t done = 0; done < total; done += chunk_bytes) {
        size_t n = total - done < chunk_bytes ? total - done : chunk_bytes;
        if (recv_all(sock, bytes + done, n, flags) < 0) return -1;
        if (item_size == 4)
            reverse_32_array(bytes + done, n / 4);
        else
            reverse_64_array(bytes + done, n / 8);
    }
    return 0;
}

int send_items(int sock, const void *items, size_t count, size_t item_size, int flags)
{
    if (count > SIZE_MAX / item_size) return -1;
    auto *bytes = static_cast<const char *>(items);
    size_t total = count * item_size;
    if (!reversed()) return total == 0 || send_all(sock, bytes, total, flags) >= 0 ? 0 : -1;
    alignas(8) char staging[chunk_bytes];
    for (size_t done = 0; done < total; done += chunk_bytes) {
        size_t n = total - done < chunk_bytes ? total - done : chunk_bytes;
        memcpy(staging, bytes + done, n);
        if (item_size == 4)
            reverse_32_array(staging, n / 4);
        else
            reverse_64_array(staging, n / 8);
        if (send_all(sock, staging, n, flags) < 0) return -1;
    }
    return 0;
}

} // namespace

extern "C" {

VELM_EXPORT int64_t send_all(int sock, const void *buffer, size_t count, int flags)
{
    auto *p = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = send(sock, p + done, count - done, flags | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += (size_t)n;
    }
    return (int64_t)count;
}

VELM_EXPORT int64_t recv_all(int sock, void *buffer, size_t count, int flags)
{
    auto *p = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t n = recv(sock, p + done, count - done, flags);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return -1;
        done += (size_t)n;
    }
    return (int64_t)count;
}

VELM_EXPORT int send_ack(int sock)
{
    char block[32] = "ACK";
    return (int)send_all(sock, block, sizeof block, 0);
}

VELM_EXPORT int recv_ack(int sock)
{
    char block[32];
    return (int)recv_all(sock, block, sizeof block, 0);
}

VELM_EXPORT int recv_size(int sock, int32_t *count)
{
    if (velm::current_session().size_width == 4) {
        uint32_t v;
        if (recv_all(sock, &v, 4, 0) < 0) return -1;
        v = conv_32(v);
        memcpy(count, &v, 4);
        return 0;
    }
    if (velm::current_session().size_width == 8) {
        uint64_t v;
        if (recv_all(sock, &v, 8, 0) < 0) return -1;
        v = conv_64(v);
        uint32_t low = (uint32_t)v;
        memcpy(count, &low, 4);
        return 0;
    }
    velm::trap(unit, __LINE__);
    return -1;
}

VELM_EXPORT int send_size(int sock, const int32_t *count)
{
    uint32_t low;
    memcpy(&low, count, 4);
    if (velm::current_session().size_width == 4) {
        uint32_t v = conv_32(low);
        return send_all(sock, &v, 4, 0) < 0 ? -1 : 0;
    }
    if (velm::current_session().size_width == 8) {
        uint64_t v = conv_64((uint64_t)low);
        return send_all(sock, &v, 8, 0) < 0 ? -1 : 0;
    }
    velm::trap(unit, __LINE__);
    return -1;
}

VELM_EXPORT int recv_32_array(int sock, void *items, size_t count, int flags)
{
    return recv_items(sock, items, count, 4, flags);
}

VELM_EXPORT int recv_64_array(int sock, void *items, size_t count, int flags)
{
    return recv_items(sock, items, count, 8, flags);
}

VELM_EXPORT int send_32_array(int sock, const void *items, size_t count, int flags)
{
    return send_items(sock, items, count, 4, flags);
}

VELM_EXPORT int send_64_array(int sock, const void *items, size_t count, int flags)
{
    return send_items(sock, items, count, 8, flags);
}

VELM_EXPORT void set_endian(int code)
{
    printf("set_endian()\n");
    const uint16_t probe = 0x1234;
    unsigned char first;
    memcpy(&first, &probe, 1);
    const bool host_big = first == 0x12;
    printf("server: %s endian\n", host_big ? "big" : "little");
    printf("client: %s\n", code == 1234   ? "big endian"
                           : code == 3412 ? "little endian"
                                          : "unknown");
    const bool same = (host_big && code == 1234) || (!host_big && code == 3412);
    velm::current_session().reverse_order = !same;
}

VELM_EXPORT void set_size(int width)
{
    velm::current_session().size_width = width;
}

} // extern "C"
