// The status bar's painting: every pane into one off-screen bitmap, copied
// to the screen in one step.
#include "client/shell/frame/StatusBar.h"
#include "platform/gdi/GdiColour.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/Resources.h"

namespace {

void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    // The old pen goes back before the new one is deleted, as a pen must not be deleted while
    // selected. LineTo leaves out the end point itself.
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

void fill(HDC dc, const RECT& rect, COLORREF colour) {
    HBRUSH brush = ::CreateSolidBrush(colour);
    ::FillRect(dc, &rect, brush);
    ::DeleteObject(brush);
}

// A one-pixel frame: topLeft along the top and left, bottomRight along the
// bottom and right.
void frame3d(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left strips stop one pixel short, so the top right and bottom left corners take
    // the bottomRight colour.
    fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// One step of a scrolled offset: past the limit it starts again at reset.
int step(int offset, int limit, int reset) {
    // With limit 50 and reset 1, 49 gives 50 and 50 gives 1. In a repeated pattern 50 wide, offset
    // 50 looks the same as 0, so going on at 1 shows no jump.
    ++offset;
    return offset > limit ? reset : offset;
}

}  // namespace

// Each paint also moves the scrolling panes on by one pixel, because the drawing methods advance
// the offsets. The timer only invalidates the bar, so a repaint for another reason advances them
// as well.
void XStatusBar::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    CDC mem;
    mem.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    // The whole bitmap is filled first, since the areas between and beside the panes are not drawn
    // by DrawPane.
    fill(mem, client, ::GetSysColor(COLOR_BTNFACE));
    bool animate = false;
    // Bounded by both counts, as the base class and m_panes each keep their own. DrawPane stands
    // before the || so that a pane is still drawn once an earlier one has asked for animation.
    for (int i = 0; i < GetCount() && i < static_cast<int>(m_panes.size()); ++i)
        animate = DrawPane(&mem, i) || animate;
    // The timer starts with the first scrolling pane and stops when none is left. At 100 ms a pane
    // moves about ten pixels a second.
    if (animate && !m_animTimer)
        m_animTimer = SetTimer(kAnimationTimer, 100);
    else if (!animate && m_animTimer) {
        KillTimer(m_animTimer);
        m_animTimer = 0;
    }
    // A maximised frame gets no size grip; without a parent frame the grip is drawn.
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !frame->IsZoomed())
        DrawSizeGrip(&mem, client);
    ::BitBlt(paint, 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the context before it is destroyed, and it is destroyed before mem
    // because it was declared later.
    mem.SelectObject(oldBitmap);
}

bool XStatusBar::DrawPane(CDC* dc, int index) {
    XPaneInfo& info = m_panes[static_cast<size_t>(index)];
    CRect rect;
    GetItemRect(index, &rect);
    const UINT style = CStatusBar::GetPaneStyle(index);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    // Pop-out is tested first and so wins over no-borders. Swapping the two colours makes the pane
    // look raised instead of sunken.
    if (style & SBPS_POPOUT)
        frame3d(*dc, rect, highlight, shadow);
    else if (!(style & SBPS_NOBORDERS))
        frame3d(*dc, rect, shadow, highlight);
    // Set anew for each pane before the drawing methods run, which read it to pick index 1 or 0 of
    // the texts and colours.
    m_enabled = !(style & SBPS_DISABLED);
    // Shrunk by one pixel so that the fill and the content leave the frame alone, also when the
    // pane has no border.
    rect.DeflateRect(1, 1);
    fill(*dc, rect, info.m_bkColor[m_enabled ? 1 : 0]);
    // Saved before the clip is narrowed; otherwise the next pane would be clipped to this one.
    const int saved = ::SaveDC(*dc);
    ::IntersectClipRect(*dc, rect.left, rect.top, rect.right, rect.bottom);
    switch (info.m_mode & XSB_KIND_MASK) {
        case XSB_BITMAP:
            DrawBitmapPane(dc, info, rect);
            break;
        case XSB_PROGRESS:
            // The control is a child window that paints itself, so it is only moved here, and
            // without a repaint. A pane whose description was copied or restored may have none.
            if (info.m_pProgress && info.m_pProgress->GetSafeHwnd()) {
                CRect item;
                GetItemRect(index, &item);
                info.m_pProgress->MoveWindow(&item, FALSE);
            }
            break;
        default:
            DrawTextPane(dc, info, rect, index);
            break;
    }
    ::RestoreDC(*dc, saved);
    return (info.m_mode & XSB_SCROLL_MASK) != 0;
}

void XStatusBar::DrawTextPane(CDC* dc, XPaneInfo& info, CRect rect, int index) {
    std::string text = info.m_text[m_enabled ? 1 : 0];
    if (text.empty())
        text = static_cast<LPCSTR>(GetPaneText(index));
    if (text.empty())
        return;
    CFont font;
    font.CreateFontIndirect(&info.m_font);
    CFont* oldFont = dc->SelectObject(&font);
    const COLORREF oldColour = dc->SetTextColor(info.m_textColor[m_enabled ? 1 : 0]);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    UINT format = info.m_mode & XSB_FORMAT_MASK;
    const bool hscroll = info.m_mode & XSB_HSCROLL;
    const bool vscroll = info.m_mode & XSB_VSCROLL;
    // Scrolled text has to start at the left edge of its rectangle, or centring would shift it
    // against the offset.
    if (hscroll)
        format &= ~UINT(DT_CENTER | DT_RIGHT);
    if (info.m_mode & XSB_REPEAT) {
        // The two blanks separate one copy from the next and count in the width, so the wrap of
        // the offset includes them.
        text += "  ";
        const CSize size = dc->GetTextExtent(text.c_str(), static_cast<int>(text.size()));
        if (hscroll)
            info.m_hOffset = step(info.m_hOffset, size.cx, 1);
        if (vscroll)
            info.m_vOffset = step(info.m_vOffset, size.cy, 1);
        const int left = rect.left - (hscroll ? info.m_hOffset : 0);
        const int top = rect.top - (vscroll ? info.m_vOffset : 0);
        const bool down = vscroll;
        // Copies are laid out only along the scrolled directions: without XSB_HSCROLL the inner
        // loop ends after one column, without XSB_VSCROLL the outer one after one row.
        for (int y = top; y < rect.bottom; y += size.cy) {
            for (int x = left; x < rect.right; x += size.cx) {
                RECT r{x, y, hscroll ? x + size.cx : rect.right,
                       vscroll ? y + size.cy : rect.bottom};
                ::DrawTextA(*dc, text.c_str(), static_cast<int>(text.size()), &r, format);
                if (!hscroll)
                    break;
            }
            if (!down)
                break;
        }
    } else {
        const CSize size = dc->GetTextExtent(text.c_str(), static_cast<int>(text.size()));
        // Starting at minus the pane width puts the text just beyond the right edge, and it leaves
        // once its own width has passed. For a pane 100 wide and text 40 wide the offset runs from
        // -100 to 40.
        if (hscroll)
            info.m_hOffset = step(info.m_hOffset, size.cx, -rect.Width());
        if (vscroll)
            info.m_vOffset = step(info.m_vOffset, size.cy, -rect.Height());
        RECT r = rect;
        if (hscroll)
            r.left -= info.m_hOffset;
        if (vscroll)
            r.top -= info.m_vOffset;
        ::DrawTextA(*dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(oldColour);
    dc->SelectObject(oldFont);
}

void XStatusBar::DrawBitmapPane(CDC* dc, XPaneInfo& info, CRect rect) {
    const UINT id = static_cast<UINT>(std::atoi(info.m_text[m_enabled ? 1 : 0].c_str()));
    HBITMAP bitmap = vplat::mfc::loadBitmapResource(id);
    if (!bitmap)
        return;
    int w = 0, h = 0;
    vplat::mfc::bitmapResourceSize(id, &w, &h);
    HDC src = ::CreateCompatibleDC(*dc);
    HGDIOBJ old = ::SelectObject(src, bitmap);
    const bool hscroll = info.m_mode & XSB_HSCROLL, vscroll = info.m_mode & XSB_VSCROLL;
    const DWORD align = info.m_mode & XSB_FORMAT_MASK;
    if (info.m_mode & XSB_REPEAT) {
        if (hscroll)
            info.m_hOffset = step(info.m_hOffset, w, 1);
        if (vscroll)
            info.m_vOffset = step(info.m_vOffset, h, 1);
        const int left = rect.left - (hscroll ? info.m_hOffset : 0);
        const int top = rect.top - (vscroll ? info.m_vOffset : 0);
        // A single scroll direction gives one row or one column of copies. With both directions,
        // or with neither, the bitmap tiles the whole pane.
        const bool oneRow = hscroll && !vscroll, oneColumn = vscroll && !hscroll;
        for (int y = top; y < rect.bottom; y += h) {
            for (int x = left; x < rect.right; x += w) {
                ::BitBlt(*dc, x, y, w, h, src, 0, 0, SRCCOPY);
                if (oneColumn)
                    break;
            }
            if (oneRow)
                break;
        }
    } else if (hscroll || vscroll) {
        // The same run as for text: in from the right or bottom edge, and out past the left or
        // top.
        if (hscroll)
            info.m_hOffset = step(info.m_hOffset, w, -rect.Width());
        if (vscroll)
            info.m_vOffset = step(info.m_vOffset, h, -rect.Height());
        ::BitBlt(*dc, rect.left - (hscroll ? info.m_hOffset : 0),
                 rect.top - (vscroll ? info.m_vOffset : 0), w, h, src, 0, 0, SRCCOPY);
    } else if (info.m_mode & XSB_STRETCH) {
        ::StretchBlt(*dc, rect.left, rect.top, rect.Width(), rect.Height(), src, 0, 0, w, h,
                     SRCCOPY);
    } else {
        int x = rect.left, y = rect.top;
        // Right wins over centre and bottom over vertical centre when both bits are set. Centred
        // in a pane from 10 to 110, a bitmap 16 wide starts at (10 + 110 - 16) / 2 = 52.
        if (align & 2)
            x = rect.right - w;
        else if (align & 1)
            x = (rect.left + rect.right - w) / 2;
        if (align & 8)
            y = rect.bottom - h;
        else if (align & 4)
            y = (rect.top + rect.bottom - h) / 2;
        ::BitBlt(*dc, x, y, rect.Width(), rect.Height(), src, 0, 0, SRCCOPY);
    }
    ::SelectObject(src, old);
    ::DeleteDC(src);
    ::DeleteObject(bitmap);
}

void XStatusBar::DrawSizeGrip(CDC* dc, const CRect& client) {
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    const int w = client.Width(), h = client.Height();
    for (int i = 1; i <= 17; ++i) {
        // Diagonals repeat in fours from the corner: 1 is highlight, 2 is left out so the
        // background shows, 3 and 4 are shadow, and 5 is highlight again.
        const int m = i % 4;
        if (m == 2)
            continue;
        line(*dc, w - i, h, w, h - i, m == 1 ? highlight : shadow);
    }
}
