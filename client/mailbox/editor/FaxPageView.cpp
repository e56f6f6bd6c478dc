// The page-view engine: drawing at a zoom, paging, scrolling, the hand tool,
// rotation, undo and printing of one page.
#include "client/mailbox/editor/FaxPageView.h"

#include "client/mailbox/editor/EditorIds.h"
#include "imaging/zentu/Zentu.h"
#include "platform/gdi/GdiColour.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Printing.h"
#include "platform/mfc/Resources.h"

// Shows one page of a page source at a zoom and keeps the view's own images for editing it.
// MakeWorkingCopy takes two copies of the current page: m_working is drawn and edited, m_undo is
// what Undo returns to. CommitWorkingImage gives a copy of the edited image back to the source.
// ResetEditState has to run before a new page is copied, since an undo image still in place makes
// MakeWorkingCopy return at once.
IMPLEMENT_DYNAMIC(CFaxPageView, CScrollView)

namespace {

constexpr int kBackgroundEdge = 2004;

struct PageSize {
    DWORD width = 0;
    DWORD height = 0;
};

PageSize pageSize(DibHandle dib) {
    PageSize s;
    // A handle that fails this check counts as 0 x 0, so isWiderThanTall and isTooLarge both
    // answer false for it.
    if (!DibFitsBlock(dib))
        return s;
    const void* h = GlobalLock(dib);
    s = {DibPixelWidth(h), DibPixelHeight(h)};
    GlobalUnlock(dib);
    return s;
}

// Clearing the pointer as well lets the same member be freed again or tested for an image later.
void freeHandle(DibHandle* h) {
    if (*h)
        GlobalFree(*h);
    *h = nullptr;
}

}  // namespace

bool isWiderThanTall(DibHandle dib) {
    const PageSize s = pageSize(dib);
    return s.height < s.width;
}

bool isTooLarge(DibHandle dib) {
    const PageSize s = pageSize(dib);
    // From 2^31 on, a size would turn negative in the LONG edges of the rectangles used for
    // drawing.
    return s.width >= 0x80000000u || s.height >= 0x80000000u;
}

CFaxPageView::~CFaxPageView() {
    freeHandle(&m_working);
    freeHandle(&m_undo);
    freeHandle(&m_base);
    freeHandle(&m_mark);
}

void CFaxPageView::resetModes() {
    m_markPlacement = false;
    m_markFrameVisible = false;
    m_markRect.SetRectEmpty();
    m_lastClick = CPoint(0, 0);
    const CRect empty(0, 0, 0, 0);
    constexpr UINT kFrameStyle = CRectTracker::dottedLine | CRectTracker::resizeOutside;
    // Assigning a new tracker drops its settings, so the style and handle size are given again at
    // each reset.
    m_markFrame = CRectTracker(&empty, kFrameStyle);
    m_markFrame.m_nHandleSize = 8;
    m_textMode = false;
    m_cropMode = false;
    m_cropRect.SetRectEmpty();
    m_cropFrame = CRectTracker(&empty, kFrameStyle);
    m_cropFrame.m_nHandleSize = 8;
    m_dragging = false;
    m_handTool = false;
    m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
}

void CFaxPageView::ResetEditState() {
    freeHandle(&m_working);
    freeHandle(&m_undo);
    EndMarkPlacement();
    resetModes();
    m_zoom = 1.0;
    // Has to follow resetModes, which switches the hand tool off and sets the arrow.
    m_handTool = m_policy.handAfterReset;
    if (m_handTool)
        m_cursor = vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR);
}

void CFaxPageView::ClearMarks() {
    resetModes();
}

void CFaxPageView::MakeWorkingCopy() {
    FaxPageSource* src = Source();
    if (!src || src->CurrentPage() < 0 || m_undo)
        return;
    DibHandle page = src->PageHandle(src->CurrentPage());
    if (!page || isTooLarge(page))
        return;
    m_undo = ZTUCopyHandle(page);
    m_working = ZTUCopyHandle(m_undo);
    // Undo puts this value back, so pages that were already modified stay marked as modified.
    m_modifiedBeforeUndoPoint = src->IsModified();
    CRect client;
    if (GetSafeHwnd())
        GetClientRect(&client);
    // The page is fitted to the client width: 850 client pixels for a page 1700 wide give zoom
    // 0.5.
    const PageSize s = pageSize(m_working);
    // Only a real client width gives a zoom; never 0 or a division by it.
    m_zoom = client.Width() > 0 && s.width > 0
                 ? static_cast<double>(client.Width()) / static_cast<double>(s.width)
                 : 1.0;
}

// The source takes ownership of what it is given, so it gets a copy; with m_working itself, both
// sides would free one handle.
void CFaxPageView::CommitWorkingImage() {
    FaxPageSource* src = Source();
    if (src && m_working && src->CurrentPage() >= 0)
        src->ReplaceCurrentPage(ZTUCopyHandle(m_working));
}

bool CFaxPageView::GotoPage(int page) {
    FaxPageSource* src = Source();
    if (!src || page >= src->PageCount())
        return false;
    // ReplaceCurrentPage acts on the source's current page, so the commit must come before
    // SetCurrentPage or the edits would land on the new page.
    CommitWorkingImage();
    // A negative page keeps the current one, yet the commit, the reset and the fresh copies still
    // happen and the result is true.
    if (page >= 0)
        src->SetCurrentPage(page);
    ResetEditState();
    MakeWorkingCopy();
    Invalidate(TRUE);
    return true;
}

void CFaxPageView::ZoomIn() {
    // The limit is tested before the step, so the last step may pass it: from 1.0 by 1.5, the
    // ninth step gives about 38.4 and the tenth is refused.
    if (CanZoomIn())
        m_zoom *= m_policy.zoomFactor;
    Invalidate(TRUE);
}

void CFaxPageView::ZoomOut() {
    if (CanZoomOut())
        m_zoom /= m_policy.zoomFactor;
    Invalidate(TRUE);
}

void CFaxPageView::ZoomActual() {
    m_zoom = 1.0;
    Invalidate(TRUE);
}

void CFaxPageView::ScrollHome() {
    ScrollToPosition(CPoint(0, 0));
}

void CFaxPageView::ScrollEnd() {
    const CSize limit = GetScrollLimit();
    ScrollToPosition(CPoint(limit.cx, limit.cy));
}

bool CFaxPageView::Rotate(float angle) {
    if (!m_working)
        return false;
    DibHandle r = ZTUImgRotate(m_working, angle, 1);
    // Nothing has been freed yet, so a failed rotation leaves both images as they were.
    if (!r) {
        AfxMessageBox(ZTUGetLastErrorInfo());
        return false;
    }
    freeHandle(&m_undo);
    // The old working image becomes the undo image without a copy. Undo therefore goes back one
    // rotation, not several.
    m_undo = m_working;
    m_working = r;
    if (FaxPageSource* src = Source()) {
        // Must be read before SetModified, or Undo would restore true even for pages that were
        // unmodified.
        m_modifiedBeforeUndoPoint = src->IsModified();
        src->SetModified(true);
    }
    Invalidate(TRUE);
    return true;
}

void CFaxPageView::Undo() {
    if (m_markPlacement || m_textMode) {
        EndMarkPlacement();
        m_markFrame.m_rect.SetRectEmpty();
        m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
    }
    if (m_cropMode) {
        m_cropRect.SetRectEmpty();
        m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
    }
    if (!m_undo)
        return;
    freeHandle(&m_working);
    // A copy keeps m_undo in place, so later edits can be undone to the same image again.
    m_working = ZTUCopyHandle(m_undo);
    if (FaxPageSource* src = Source())
        src->SetModified(m_modifiedBeforeUndoPoint);
    Invalidate(TRUE);
}

void CFaxPageView::drawBackground(CDC* dc, const CRect& client) {
    const auto cw = static_cast<unsigned>(static_cast<int>(client.Width() / m_zoom));
    const auto ch = static_cast<unsigned>(static_cast<int>(client.Height() / m_zoom));
    const PageSize s = pageSize(m_working);
    // Doubled as in OnDraw, so the comparison uses the height shown: 1728 x 1100 counts as 2200
    // high.
    const unsigned w = s.width, h = s.height < s.width ? s.height * 2 : s.height;
    CRect back;
    if (!m_working)
        back = CRect(0, 0, kBackgroundEdge, kBackgroundEdge);
    else if (w < cw && h > ch)
        back = CRect(static_cast<int>(w * m_zoom), 0, kBackgroundEdge, kBackgroundEdge);
    else if (w < cw && h < ch)
        back = CRect(0, 0, kBackgroundEdge, kBackgroundEdge);
    else if (w > cw && h < ch)
        back = CRect(0, static_cast<int>(h * m_zoom), kBackgroundEdge, kBackgroundEdge);
    else
        return;
    dc->SetBkColor(2);
    dc->Rectangle(&back);
}

void CFaxPageView::OnDraw(CDC* dc) {
    CRect client;
    GetClientRect(&client);
    drawBackground(dc, client);
    FaxPageSource* src = Source();
    if (!m_working || !src || src->CurrentPage() < 0)
        return;
    const PageSize s = pageSize(m_working);
    // A 1728 x 1100 page at zoom 0.5 is drawn 864 wide and 1100 high, not 550.
    const double heightFactor = s.height < s.width ? 2.0 : 1.0;
    const RECT source{0, 0, static_cast<LONG>(s.width), static_cast<LONG>(s.height)};
    const RECT dest{0, 0, static_cast<LONG>(s.width * m_zoom),
                    static_cast<LONG>(s.height * m_zoom * heightFactor)};
    // Set at each draw, so the scroll ranges follow zoom, rotation and page changes without those
    // methods touching them.
    SetScrollSizes(MM_TEXT, CSize(dest.right, dest.bottom));
    // The scroll position may have moved with the sizes.
    OnPrepareDC(dc);
    DrawDibHandle(dc->GetSafeHdc(), dest, m_working, source, src->Palette());
    // Drawn last, or the page image would cover the frames.
    DrawFrames(dc);
}

bool CFaxPageView::PrintPage(CDC* dc, int page) {
    FaxPageSource* src = Source();
    // Takes the source's page, not m_working, so an edit prints only once it has been committed.
    DibHandle dib = src ? src->PageHandle(page) : nullptr;
    ImageInfo info{};
    if (!dib || isTooLarge(dib) || !ZTUGetImgInfo(dib, &info))
        return false;
    const int px = ::GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSX);
    const int py = ::GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSY);
    // 1LL makes the product 64-bit before the division. A width of 1728 at 204 dpi on a 600 dpi
    // printer becomes 5082.
    const long long w = info.xDpi > 0 ? 1LL * info.width * px / info.xDpi : info.width;
    const long long h = info.yDpi > 0 ? 1LL * info.height * py / info.yDpi : info.height;
    const RECT dest{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    const RECT source{0, 0, info.width, info.height};
    return DrawDibHandle(dc->GetSafeHdc(), dest, dib, source, src->Palette());
}

BOOL CFaxPageView::OnPreparePrinting(CPrintInfo* info) {
    const FaxPageSource* src = Source();
    info->SetMaxPage(src && src->PageCount() > 0 ? static_cast<UINT>(src->PageCount()) : 0);
    return DoPreparePrinting(info);
}

void CFaxPageView::OnPrint(CDC* dc, CPrintInfo* info) {
    // The print loop counts pages from 1, the source from 0.
    PrintPage(dc, static_cast<int>(info->m_nCurPage) - 1);
}

void CFaxPageView::OnInitialUpdate() {
    // The base call runs OnUpdate, which resets the tool, so the hand is switched on after it.
    CScrollView::OnInitialUpdate();
    SetScrollSizes(MM_TEXT, CSize(1000, 1000));
    if (!m_handTool) {
        m_handTool = true;
        m_cursor = vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR);
    }
}

void CFaxPageView::OnUpdate(CView*, LPARAM, CObject*) {
    // Read before ResetEditState, which overwrites it.
    const bool hand = m_handTool;
    ResetEditState();
    // The reset of the compose window's view leaves the tool as it was.
    if (!m_policy.handAfterReset && hand) {
        m_handTool = true;
        m_cursor = vplat::mfc::loadCursorResource(IDC_FAXVIEW_HAND_CURSOR);
    }
    SetScrollSizes(MM_TEXT, CSize(1000, 1000));
    MakeWorkingCopy();
    Invalidate(TRUE);
}
