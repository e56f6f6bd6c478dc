// Starting the display, and the hooks its tests use.
#include "platform/display/Display.h"

#include <atomic>
#include <cstdlib>

#include "platform/display/Internal.h"
#include "platform/mfc/Hooks.h"
#include "platform/user/Menu.h"

namespace vplat::display {

namespace {

std::atomic<bool> g_attached{false};

// Pop-up menus, message boxes and file dialogs become windows on the
// screen; a hook already in place (a test's hands) keeps its place.
void showMenusAndBoxes() {
    vplat::setPopupMenuPresenter(showPopupMenu);
    vplat::mfc::setFileDialogsShown(true);
    if (!vplat::mfc::messageBoxHook())
        vplat::mfc::setMessageBoxHook([](const vplat::mfc::MessageBoxRequest& r) {
            return showMessageBox(r.owner, r.text, r.caption, r.type);
        });
}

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
    showMenusAndBoxes();
    g_attached = true;
    return true;
}

bool attached() {
    return g_attached;
}

unsigned long xWindowForTesting(HWND hwnd) {
    return g_attached ? xWindowOf(handleValue(hwnd)) : 0;
}

void presentNow() {
    if (!g_attached)
        return;
    presentCallingThread();
    waitForXThread();
}

void syncForTesting() {
    presentNow();
}

}  // namespace vplat::display
