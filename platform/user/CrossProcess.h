// How the window layer meets the user's other processes: FindWindow and the
// broadcast reach their top-level windows over a Unix socket per process in
// the user's runtime folder ($XDG_RUNTIME_DIR/velmora, else
// /tmp/velmora-<uid>, mode 0700). A process answers only peers of its own
// user, and talks only to servers of its own user. Window handles are drawn
// from one counter in that folder, so a handle means the same window in
// every process of the user.
#pragma once

#include <string>

#include "platform/win32/Types.h"

namespace vplat {

// Cross-process sockets live in the kernel layer's runtime folder.
// Puts them at base/velmora instead (as XDG_RUNTIME_DIR=base would)
// and answers there from now on; an empty base goes back to the default.
void setRuntimeBaseForTesting(const std::string& base);

// The socket this process answers on; empty while it answers on none.
std::string listenerPathForTesting();

// Sends a broadcast of the registered message straight to one socket without
// checking who serves it; true when the server took it. Lets a test play a
// peer of another user.
bool broadcastToSocketForTesting(const std::string& socketPath, const std::string& name,
                                 WPARAM wParam, LPARAM lParam);

}  // namespace vplat
