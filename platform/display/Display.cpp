// Starting the display, and the hooks its tests use.
#include "platform/display/Display.h"

#include <atomic>
#include <cstdlib>

#include "platform/display/Internal.h"

namespace vplat::display {

namespace {

std::atomic<bool> g_attached{false};

bool wantsDisplay() {
    const char* headless = std::getenv("VELMORA_HEADLESS");
    const char* display = std::getenv("DISPLAY");
    return (!headless || !*headless) && display && *display;
}

}  // namespace

bool start() {
    if (g_attached)
        return true;
    if (!wantsDisplay() || !openLink())
        return false;
    startWatching();
    startTray();
    g_attached = true;
    return true;
}

bool attached() {
    return g_attached;
}

unsigned long xWindowForTesting(HWND hwnd) {
    return g_attached ? xWindowOf(handleValue(hwnd)) : 0;
}

void syncForTesting() {
    if (!g_attached)
        return;
    presentCallingThread();
    waitForXThread();
}

}  // namespace vplat::display
