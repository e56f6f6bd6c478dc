// The toolkit's pieces of the main window, kept apart from MainFrame.h so
// that the windows which only talk to the frame need not know them.
#pragma once

#include "client/shell/frame/MainFrame.h"
#include "platform/mfc/Caption.h"
#include "platform/mfc/PopupControl.h"
#include "platform/mfc/SplitterWnd.h"

struct CMainFrame::Parts {
    CXTPSplitterWnd root;        // 1 x 2: navigation column, work column
    CXTPSplitterWnd navigation;  // in root (0, 0): folder tree over the portal pane
    CXTPSplitterWnd work;        // in root (0, 1): fax list over the preview area
    CXTPSplitterWnd preview;     // in work (1, 0): caption bar over the content
    CXTPSplitterWnd content;     // in preview (1, 0): preview place, attachment list
    CXTCaption caption;
    CXTPPopupControl notice;
};
