/*
 * Building steps for frame windows, each working on objects the caller passes in and reporting
 * failure by its return value. A step that fails midway leaves the parts already made to their
 * owner. The exception is the frame in startFrame, which is destroyed with its window. trackPopup
 * serves the running window and keeps no state between calls.
 */
#include "client/addressbook/BookWindows.h"

#include "client/resources/AddressBookIds.h"
#include "client/resources/ComposeIds.h"
#include "client/resources/MailboxViewIds.h"

namespace bookwindows {

namespace {

// The separator is the stretching message pane, which has no text of its own. Ids, texts and
// kIndicatorCount must stay in step.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
const char* const kIndicatorTexts[] = {"", "大写", "数字", "滚动"};
constexpr int kIndicatorCount = 4;
// The tree pane's width when the window opens.
constexpr int kTreeWidth = 175;

}  // namespace

BOOL startFrame(CWinThread& thread, CFrameWnd* frame, UINT resourceId) {
    // Set before loading, so code that runs during creation already finds the main window. The
    // frame must come from new, because a failed load deletes it.
    thread.m_pMainWnd = frame;
    if (!frame->LoadFrame(resourceId, WS_OVERLAPPEDWINDOW, nullptr, nullptr)) {
        // The failed creation destroyed the window, which deleted the frame.
        thread.m_pMainWnd = nullptr;
        return FALSE;
    }
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return TRUE;
}

bool createStatusBar(CStatusBar& bar, CWnd* parent) {
    if (!bar.Create(parent) || !bar.SetIndicators(kIndicators, kIndicatorCount))
        return false;
    for (int i = 1; i < kIndicatorCount; ++i) bar.SetPaneText(i, kIndicatorTexts[i]);
    return true;
}

CXTPToolBar* createMenuAndToolBar(CXTPFrameWnd& frame, LPCSTR menuName, LPCSTR barName,
                                  UINT resourceId) {
    // The command bars exist only after this call, so it must come before GetCommandBars.
    if (!frame.InitCommandBars())
        return nullptr;
    CXTPCommandBars* bars = frame.GetCommandBars();
    if (!bars->SetMenu(menuName, resourceId))
        return nullptr;
    CXTPToolBar* bar = bars->Add(barName, xtpBarTop);
    if (!bar || !bar->LoadToolBar(resourceId))
        return nullptr;
    return bar;
}

bool createPanes(CXTPSplitterWnd& splitter, CWnd* parent, const CRuntimeClass* tree,
                 const CRuntimeClass* work, CCreateContext* context) {
    // The grid has to exist before views can be put into its cells. The work pane's zero width
    // does not matter, as the last column takes the remaining space.
    if (!splitter.CreateStatic(parent, 1, 2) ||
        !splitter.CreateView(0, 0, tree, CSize(kTreeWidth, 0), context) ||
        !splitter.CreateView(0, 1, work, CSize(0, 0), context))
        return false;
    splitter.RecalcLayout();
    return true;
}

bool createBookIcons(CImageList& images) {
    if (!images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 1))
        return false;
    // The order of adding fixes the image indexes, so the book must stay first.
    images.Add(vplat::mfc::loadIconResource(IDI_ADDR_BOOK));
    images.Add(vplat::mfc::loadIconResource(IDI_ADDR_FOLDER));
    return true;
}

void trackPopup(CFrameWnd* frame, int popupIndex) {
    CMenu menu;
    if (!frame || !menu.LoadMenu(IDR_MAILBOX_POPUPS))
        return;
    if (CMenu* popup = menu.GetSubMenu(popupIndex)) {
        popup->SetDefaultItem(0, TRUE);
        // Without the frame in the foreground, the menu would not close on a click outside it. The
        // empty message posted afterwards belongs to the same known remedy.
        frame->SetForegroundWindow();
        POINT pt{};
        ::GetCursorPos(&pt);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, frame);
        frame->PostMessage(WM_NULL, 0, 0);
    }
    // Destroys the loaded menu together with its pop-ups, so popup must not be used after this.
    menu.DestroyMenu();
}

}  // namespace bookwindows
