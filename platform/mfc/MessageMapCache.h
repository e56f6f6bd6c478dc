// Remembers, per thread, which entry a class's message map chain holds for a
// message or command, so that the walk over the chain runs once per key.
#pragma once

#include <optional>

#include "platform/mfc/CmdTarget.h"

namespace vplat::mfc {

struct MessageMapKey {
    const AFX_MSGMAP* map;
    UINT message;
    UINT code;
    UINT id;
    bool windowMessage;  // a window message, not a command or notification
    bool operator==(const MessageMapKey&) const = default;
};

// The entry found earlier for the key (nullptr when there was none), or no
// value when the key was not looked up yet on this thread.
std::optional<const AFX_MSGMAP_ENTRY*> cachedEntry(const MessageMapKey& key);
void cacheEntry(const MessageMapKey& key, const AFX_MSGMAP_ENTRY* entry);

}  // namespace vplat::mfc
