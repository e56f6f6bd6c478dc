// The editing operations of the page views: crop, marks (text and seal
// stamps) that stay movable until the placement ends, and their undo state.
#include "client/mailbox/editor/EditorIds.h"
#include "client/mailbox/editor/FaxPageView.h"
#include "imaging/zentu/Zentu.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Resources.h"

namespace {

// Clears the caller's handle after freeing it, so a second release of the same member does
// nothing.
void release(DibHandle* h) {
    if (*h)
        GlobalFree(*h);
    *h = nullptr;
}

// On failure the outputs keep their values, so callers set them beforehand.
bool imageSize(DibHandle dib, int* width, int* height) {
    ImageInfo info{};
    if (!dib || !ZTUGetImgInfo(dib, &info))
        return false;
    *width = info.width;
    *height = info.height;
    return true;
}

}  // namespace

// The pasted mark stays, as it is already part of m_working, and m_undo is kept as well. With
// m_base and m_mark gone, MarkSeal refuses to move the mark any more.
void CFaxPageView::EndMarkPlacement() {
    m_markPlacement = false;
    m_markFrameVisible = false;
    m_markRect.SetRectEmpty();
    release(&m_base);
    release(&m_mark);
}

void CFaxPageView::ToggleCropMode() {
    // A rectangle from an earlier crop must not carry over, whichever way the mode is switched.
    m_cropRect.SetRectEmpty();
    m_cropMode = !m_cropMode;
    if (m_cropMode) {
        m_cursor = vplat::mfc::loadCursorResource(IDC_FAXVIEW_CROP_CURSOR);
        m_handTool = false;
    } else {
        m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
    }
    if (FaxPageSource* src = Source())
        src->SetModified(true);
    Invalidate(TRUE);
}

void CFaxPageView::SetCropRect(const CRect& rect) {
    m_cropRect = rect;
    Invalidate(TRUE);
}

bool CFaxPageView::CropToRect() {
    if (!m_working || m_cropRect.IsRectEmpty())
        return false;
    CRect r = m_cropRect;
    // The crop rectangle is in the doubled geometry of pages wider than tall.
    if (isWiderThanTall(m_working)) {
        // Only rows are doubled on such pages: a rectangle from 200 to 600 crops image rows 100 to
        // 300, with the columns unchanged.
        r.top /= 2;
        r.bottom /= 2;
    }
    DibHandle c = ZTUImgCrop(m_working, r.left, r.top, r.right, r.bottom);
    if (!c) {
        AfxMessageBox(ZTUGetLastErrorInfo());
    } else {
        // The old image is freed only after the crop has produced a new one, so a failure leaves
        // the page as it was.
        release(&m_working);
        m_working = c;
        m_cropMode = false;
    }
    m_cropRect.SetRectEmpty();
    m_cursor = ::LoadCursor(nullptr, IDC_ARROW);
    Invalidate(TRUE);
    return c != nullptr;
}

bool CFaxPageView::takeMark(DibHandle mark) {
    if (!m_working || !mark) {
        if (mark)
            GlobalFree(mark);
        return false;
    }
    release(&m_mark);
    m_mark = mark;
    release(&m_base);
    release(&m_undo);
    // Two separate copies are needed: MarkSeal pastes onto m_base at every move, while m_undo
    // outlives the placement, which frees m_base.
    m_base = ZTUCopyHandle(m_working);
    m_undo = ZTUCopyHandle(m_working);
    if (FaxPageSource* src = Source())
        m_modifiedBeforeUndoPoint = src->IsModified();
    return true;
}

bool CFaxPageView::StartMark(DibHandle mark, int x, int y) {
    int w = 0, h = 0;
    if (!imageSize(mark, &w, &h) || !takeMark(mark)) {
        if (mark && m_mark != mark)
            GlobalFree(mark);
        return false;
    }
    m_markPlacement = true;
    // A rectangle that is not empty makes MarkSeal resample the mark to its width and height, here
    // 199 by 79 for a mark of 200 by 80.
    m_markRect = CRect(0, 0, w - 1, h - 1);
    return MarkSeal(x, y);
}

bool CFaxPageView::StartSeal(DibHandle seal, int x, int y) {
    if (!takeMark(seal))
        return false;
    // An empty mark rectangle pastes the seal at its own size.
    m_markRect.SetRectEmpty();
    return MarkSeal(x, y);
}

// Pastes the mark onto a fresh result made from m_base, not onto m_working, so moving it leaves no
// trace at its former place. A failure leaves m_working and the mark rectangle unchanged.
bool CFaxPageView::MarkSeal(int x, int y) {
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    if (!m_base || !m_mark)
        return false;
    const int mw = m_markRect.Width(), mh = m_markRect.Height();
    // From here s is either the kept m_mark or a temporary resampled copy; the comparison near the
    // end decides whether it is freed.
    DibHandle s = m_mark;
    if (mw != 0 && mh != 0 && !(s = ZTUImgResample(m_mark, mw, mh, 0))) {
        AfxMessageBox("Error!");
        return false;
    }
    int sw = 0, sh = 0;
    imageSize(s, &sw, &sh);
    DibHandle p = s;
    int row = y;
    // Marks on pages wider than tall are placed in the doubled geometry: a mark 80 high at y 300
    // is pasted 40 high at row 150.
    if (isWiderThanTall(m_base)) {
        p = ZTUImgResample(s, sw, sh / 2, 0);
        row = y / 2;
    }
    DibHandle r = p ? ZTUImgMark(m_base, p, x, row, 1) : nullptr;
    if (!p)
        AfxMessageBox("Error!");
    else if (!r)
        AfxMessageBox(ZTUGetLastErrorInfo());
    // p may be the same handle as s, and s the same as m_mark, so each is freed only when it is a
    // copy of its own.
    if (p && p != s)
        GlobalFree(p);
    if (s != m_mark)
        GlobalFree(s);
    if (!r)
        return false;
    release(&m_working);
    m_working = r;
    // The frame stays in view geometry, with the full height and the y that was passed in, even
    // where the pasted rows were halved.
    m_markRect = CRect(x, y, x + sw, y + sh);
    m_markPlacement = true;
    m_markFrameVisible = true;
    Invalidate(TRUE);
    return true;
}
