// velmora: the client program. Registers the resources and runs the
// application object.
//
// For the demo only, two settings of the environment end the run by itself:
// VELMORA_DEMO_SECONDS=N selects the received-fax folder after N seconds of
// the clock and closes the main window half a second later, having first
// written a PNG of it to VELMORA_DEMO_PNG when that is set. A test that
// compares the picture with the screen also sets VELMORA_DEMO_STOP: the
// program then stops itself (SIGSTOP) once the picture is written and the
// display shows what it was made of, and goes on when continued.
#include <signal.h>

#include <cstdlib>
#include <string>

#include "client/mailbox/views/LeftView.h"
#include "client/resources/Resources.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/frame/MainFrame.h"
#include "foundation/core/Log.h"
#include "platform/display/Display.h"
#include "platform/mfc/Mfc.h"

namespace {

void savePictureAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    CWnd* frame = theApp.m_pMainWnd;
    if (!frame || !frame->GetSafeHwnd())
        return;
    if (const char* png = std::getenv("VELMORA_DEMO_PNG"); png && *png) {
        // The screen first catches up, so that it shows what the picture holds.
        vplat::display::presentNow();
        const bool saved = vplat::saveWindowAsPng(frame->GetSafeHwnd(), png);
        cpLog(LOG_NOTICE, "demo: main window %s %s", saved ? "saved as" : "not saved as", png);
        if (std::getenv("VELMORA_DEMO_STOP"))
            ::raise(SIGSTOP);
    }
    frame->PostMessage(WM_CLOSE, 0, 0);
}

// The received faxes are what the demo shows: their folder is selected, and
// the picture is taken a moment later, once the list has refilled.
void selectReceivedFolder() {
    auto* frame = dynamic_cast<CMainFrame*>(theApp.m_pMainWnd);
    auto* tree = frame ? dynamic_cast<CLeftView*>(frame->GetLeftView()) : nullptr;
    if (!tree)
        return;
    CTreeCtrl& items = tree->GetTree();
    for (HTREEITEM account = items.GetRootItem(); account;
         account = items.GetNextSiblingItem(account))
        for (HTREEITEM folder = items.GetChildItem(account); folder;
             folder = items.GetNextSiblingItem(folder))
            if (std::string(items.GetItemText(folder)).rfind("收件箱", 0) == 0) {
                items.SelectItem(folder);
                return;
            }
}

void endDemo(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    selectReceivedFolder();
    ::SetTimer(nullptr, 0, 500, savePictureAndClose);
}

}  // namespace

int main() {
    // On the user's display when there is one; headless otherwise.
    vplat::display::start();
    resources::registerClientResources();
    // A timer of this thread, which runs the application's loop.
    if (const char* seconds = std::getenv("VELMORA_DEMO_SECONDS"); seconds && *seconds)
        ::SetTimer(nullptr, 0, static_cast<UINT>(std::atoi(seconds)) * 1000u, endDemo);
    return theApp.RunApplication();
}
