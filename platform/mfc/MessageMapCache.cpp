#include "platform/mfc/MessageMapCache.h"

#include <array>
#include <cstdint>

namespace vplat::mfc {

namespace {

// A direct-mapped table: a look-up is a few instructions, and a key pushed
// out by another only costs one more walk.
struct Slot {
    MessageMapKey key;
    const AFX_MSGMAP_ENTRY* entry;
    bool used;
};

constexpr size_t kSlots = 1024;

size_t slotOf(const MessageMapKey& k) {
    uint64_t h = reinterpret_cast<uintptr_t>(k.map) >> 4;
    h = h * 0x9E3779B97F4A7C15ull ^ k.message;
    h = h * 0x9E3779B97F4A7C15ull ^ k.code;
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t{k.id} << 1 | k.windowMessage);
    return static_cast<size_t>((h * 0x9E3779B97F4A7C15ull) >> 54) & (kSlots - 1);
}

// Zero-initialised, so no guard runs on each access; in the static block
// (the layer is linked at load time), so an access is one load.
[[gnu::tls_model("initial-exec")]] thread_local std::array<Slot, kSlots> t_slots{};

}  // namespace

std::optional<const AFX_MSGMAP_ENTRY*> cachedEntry(const MessageMapKey& key) {
    const Slot& s = t_slots[slotOf(key)];
    if (!s.used || !(s.key == key))
        return std::nullopt;
    return s.entry;
}

void cacheEntry(const MessageMapKey& key, const AFX_MSGMAP_ENTRY* entry) {
    t_slots[slotOf(key)] = Slot{key, entry, true};
}

}  // namespace vplat::mfc
