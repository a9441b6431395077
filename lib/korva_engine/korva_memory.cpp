// 16-byte aligned blocks. A block whose plain allocation is already aligned is
// handed out as is; otherwise an over-allocated block is kept in a list that
// maps the aligned address back to the one the system allocator returned.
#include <cstdint>
#include <cstdlib>

#include "korva_internal.h"

namespace {

korva_block_node &blocks = korva_state.blocks;

bool aligned16(std::uintptr_t address)
{
    return address % 16 == 0;
}

} // namespace

extern "C" {

void *korva_malloc(size_t size)
{
    void *plain = std::malloc(size);
    if (plain == nullptr || aligned16(reinterpret_cast<std::uintptr_t>(plain))) return plain;
    std::free(plain);
    void *raw = std::malloc(size + 16);
    if (raw == nullptr) return nullptr;
    auto *node = static_cast<korva_block_node *>(std::malloc(sizeof(korva_block_node)));
    if (node == nullptr) {
        std::free(raw);
        return nullptr;
    }
    node->raw = raw;
    node->aligned = reinterpret_cast<void *>((reinterpret_cast<std::uintptr_t>(raw) + 16) &
                                             ~static_cast<std::uintptr_t>(15));
    node->prev = blocks.prev;
    node->next = &blocks;
    blocks.prev->next = node;
    blocks.prev = node;
    return node->aligned;
}

void korva_free(void *address)
{
    for (korva_block_node *node = blocks.next; node->aligned != nullptr; node = node->next) {
        if (node->aligned == address) {
            node->prev->next = node->next;
            node->next->prev = node->prev;
            std::free(node->raw);
            std::free(node);
            return;
        }
    }
    std::free(address);
}

} // extern "C"
