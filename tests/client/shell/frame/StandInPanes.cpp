#include "tests/client/shell/frame/StandInPanes.h"

#include "client/shell/PrivateMessages.h"

IMPLEMENT_DYNCREATE(CLeftView, CView)
IMPLEMENT_DYNCREATE(CDrelo1View, CView)
IMPLEMENT_DYNCREATE(CFaxContentView, CView)
IMPLEMENT_DYNCREATE(CAttachFileView, CView)

// clang-format off
BEGIN_MESSAGE_MAP(CDrelo1View, CView)
    ON_MESSAGE(WM_REFRESHFAXLIST, OnRefreshFaxList)
END_MESSAGE_MAP()
// clang-format on
