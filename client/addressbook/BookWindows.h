// The pieces the address book window and the SMS window share: each runs on
// its own thread, with a key-state status bar, a menu bar over one tool bar,
// a tree pane beside a work pane, and the book and folder icons.
#pragma once

#include "platform/mfc/ImageList.h"
#include "platform/mfc/Mfc.h"

namespace bookwindows {

// Loads the thread's frame from the resource and shows it; FALSE when
// loading failed (the frame is then gone with its window).
BOOL startFrame(CWinThread& thread, CFrameWnd* frame, UINT resourceId);
// The status bar with its caps, num and scroll panes.
bool createStatusBar(CStatusBar& bar, CWnd* parent);
// The command bars with the menu and one tool bar from the resource; the
// tool bar, or nullptr when a part could not be made.
CXTPToolBar* createMenuAndToolBar(CXTPFrameWnd& frame, LPCSTR menuName, LPCSTR barName,
                                  UINT resourceId);
// One row, two columns: the tree pane at its width, the work pane beside.
bool createPanes(CXTPSplitterWnd& splitter, CWnd* parent, const CRuntimeClass* tree,
                 const CRuntimeClass* work, CCreateContext* context);
// The book icon (0) and the folder icon (1).
bool createBookIcons(CImageList& images);
// The address book pop-up menu at the cursor, its commands to the frame.
void trackPopup(CFrameWnd* frame, int popupIndex);

template <class View>
View* paneAt(const CXTPSplitterWnd& splitter, int column) {
    if (!splitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<View*>(splitter.GetPane(0, column));
}

}  // namespace bookwindows
