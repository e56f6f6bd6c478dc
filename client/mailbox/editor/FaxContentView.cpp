// The preview pane's commands over the document's pages.
#include "client/mailbox/editor/FaxContentView.h"

#include "client/mailbox/editor/EditorIds.h"
#include "platform/mfc/DialogMessages.h"
#include "platform/mfc/Document.h"
#include "platform/mfc/PaintManager.h"

// Lets the framework create the pane from its class information; this needs the constructor
// without arguments.
IMPLEMENT_DYNCREATE(CFaxContentView, CFaxPageView)

BEGIN_MESSAGE_MAP(CFaxContentView, CFaxPageView)
ON_WM_CREATE()
ON_COMMAND(ID_PREVIEW_PREV_PAGE, OnPrevPage)
ON_COMMAND(ID_PREVIEW_NEXT_PAGE, OnNextPage)
ON_COMMAND(ID_PAGE_FIRST, OnFirstPage)
ON_COMMAND(ID_PAGE_LAST, OnLastPage)
ON_COMMAND(ID_PAGE_TOP, OnTop)
ON_COMMAND(ID_PAGE_END, OnEnd)
ON_COMMAND(ID_PREVIEW_ZOOM_ACTUAL, OnZoomActual)
ON_COMMAND(ID_PREVIEW_ZOOM_IN, OnZoomIn)
ON_COMMAND(ID_PREVIEW_ZOOM_OUT, OnZoomOut)
ON_COMMAND(ID_PREVIEW_ROTATE_RIGHT, OnRotateRight)
ON_COMMAND(ID_PREVIEW_ROTATE_LEFT, OnRotateLeft)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_PREV_PAGE, OnUpdatePrevPage)
ON_UPDATE_COMMAND_UI(ID_PAGE_FIRST, OnUpdatePrevPage)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_NEXT_PAGE, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(ID_PAGE_LAST, OnUpdateNextPage)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_ZOOM_ACTUAL, OnUpdateZoomActual)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_ZOOM_IN, OnUpdateZoomIn)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_ZOOM_OUT, OnUpdateZoomOut)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_ROTATE_RIGHT, OnUpdateRotate)
ON_UPDATE_COMMAND_UI(ID_PREVIEW_ROTATE_LEFT, OnUpdateRotate)
ON_COMMAND(ID_FILE_PRINT, OnFilePrint)
END_MESSAGE_MAP()

CFaxContentView::CFaxContentView() : CFaxPageView(FaxPagePolicy{1.25, true, 3}) {}

CFaxContentView::~CFaxContentView() = default;

// A result of -1 makes the framework abandon the window, so the base class's failure is passed on
// before the child is made.
int CFaxContentView::OnCreate(LPCREATESTRUCT cs) {
    if (CFaxPageView::OnCreate(cs) == -1)
        return -1;
    // The edit starts with an empty rectangle and covers nothing until it is given a size.
    if (!m_edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(0, 0, 0, 0),
                       this, 0))
        return -1;
    // The font belongs to the paint manager; the edit only uses it and does not free it.
    m_edit.SetFont(CXTPPaintManager::current()->GetRegularFont());
    m_edit.SetWindowText("This area can be used for preview info...");
    return 0;
}

// Null when there is no document or it does not offer pages; the paging and update handlers test
// for that before using it.
FaxPageSource* CFaxContentView::Source() {
    return dynamic_cast<FaxPageSource*>(GetDocument());
}

// Page indices start at 0, so on the first page this asks for -1; OnUpdatePrevPage disables the
// command there.
void CFaxContentView::OnPrevPage() {
    if (FaxPageSource* src = Source())
        GotoPage(src->CurrentPage() - 1);
}

void CFaxContentView::OnNextPage() {
    if (FaxPageSource* src = Source())
        GotoPage(src->CurrentPage() + 1);
}

// With three pages the last index is 2.
void CFaxContentView::OnLastPage() {
    if (FaxPageSource* src = Source())
        GotoPage(src->PageCount() - 1);
}

// Serves both the previous-page and first-page commands, since neither has anywhere to go from
// index 0.
void CFaxContentView::OnUpdatePrevPage(CCmdUI* ui) {
    const FaxPageSource* src = Source();
    ui->Enable(src && src->CurrentPage() > 0);
}

// Serves both the next-page and last-page commands: of three pages, index 1 enables them (1 < 2)
// and index 2 does not.
void CFaxContentView::OnUpdateNextPage(CCmdUI* ui) {
    const FaxPageSource* src = Source();
    ui->Enable(src && src->CurrentPage() < src->PageCount() - 1);
}
