// The user's side of context help: the title bar's question mark.
#include <gtest/gtest.h>

#include "platform/mfc/ContextHelp.h"
#include "platform/testdriver/TestDriver.h"

namespace vplat {

// The question mark belongs to the top-level window, so its style is what counts, not the
// control's. Without it a test failure is recorded and no help is asked for.
bool TestDriver::askHelp(HWND control) {
    HWND top = ::GetAncestor(control, GA_ROOT);
    if (!top || !(::GetWindowLongA(top, GWL_EXSTYLE) & WS_EX_CONTEXTHELP)) {
        ADD_FAILURE() << "the window has no help button";
        return false;
    }
    RECT r{};
    ::GetWindowRect(control, &r);
    HELPINFO info{};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    info.iCtrlId = ::GetDlgCtrlID(control);
    info.hItemHandle = reinterpret_cast<HANDLE>(control);
    // The centre of the control in screen coordinates. The message is sent, so its handler has
    // returned before pump deals with whatever it posted.
    info.MousePos = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::SendMessageA(control, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    pump();
    return true;
}

}  // namespace vplat
