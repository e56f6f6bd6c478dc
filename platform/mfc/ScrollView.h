// The class library's scroll view in MM_TEXT: total, page and line sizes,
// the position of its two scroll bars as models, line and page scrolling,
// thumb tracking, and the viewport origin that OnPrepareDC sets so that
// OnDraw works in the scrolled (logical) coordinates.
#pragma once

#include "platform/mfc/Frame.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/ScrollBar.h"

#define MM_TEXT 1

#define VK_PRIOR 0x21
#define VK_NEXT 0x22

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
  public:
    static const SIZE sizeDefault;

    // A default page is a tenth of the total, a default line a tenth of the
    // page, as the class library does.
    void SetScrollSizes(int mapMode, SIZE total, const SIZE& page = sizeDefault,
                        const SIZE& line = sizeDefault);
    CSize GetTotalSize() const { return m_total; }
    CSize GetPageSize() const { return m_page; }
    CSize GetLineSize() const { return m_line; }
    // Logical and device positions are the same in MM_TEXT.
    CPoint GetScrollPosition() const { return m_pos; }
    CPoint GetDeviceScrollPosition() const { return m_pos; }
    // Clamped to 0 .. total - client on each axis.
    void ScrollToPosition(POINT pt);
    // The furthest position each bar reaches (0 when the bar is hidden).
    CSize GetScrollLimit() const;
    // scrollCode: low byte the horizontal bar's code, high byte the
    // vertical one's (0xFF: none); pos the thumb position of a track.
    BOOL OnScroll(UINT scrollCode, UINT pos, BOOL doScroll = TRUE);
    BOOL OnScrollBy(CSize size, BOOL doScroll = TRUE);
    void OnPrepareDC(CDC* dc) override;

  protected:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnSize(UINT type, int cx, int cy);

    DECLARE_MESSAGE_MAP()

  private:
    int scrollDelta(UINT code, UINT pos, int current, int page, int line, int limit) const;

    CSize m_total{0, 0};
    CSize m_page{0, 0};
    CSize m_line{0, 0};
    CPoint m_pos{0, 0};
};
