// The scroll bar control ("ScrollBar") and CScrollBar over it: range, page
// and position with the platform's clamping, and the scroll codes that
// WM_HSCROLL and WM_VSCROLL carry to the bar's parent.
#pragma once

#include "platform/mfc/Wnd.h"

// Scroll codes (LOWORD of wParam).
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8

// Which bar.
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2

// Styles of the control.
#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

#define SIF_RANGE 0x0001
#define SIF_PAGE 0x0002
#define SIF_POS 0x0004
#define SIF_DISABLENOSCROLL 0x0008
#define SIF_TRACKPOS 0x0010
#define SIF_ALL (SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS)

#define SBM_SETPOS 0x00E0
#define SBM_GETPOS 0x00E1
#define SBM_SETRANGE 0x00E2
#define SBM_GETRANGE 0x00E3
#define SBM_SETRANGEREDRAW 0x00E6
#define SBM_SETSCROLLINFO 0x00E9
#define SBM_GETSCROLLINFO 0x00EA

struct SCROLLINFO {
    UINT cbSize;
    UINT fMask;
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos;
};
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;

namespace vplat::mfc::ctl {
LRESULT scrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
}

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
  public:
    // style: SBS_HORZ or SBS_VERT with the window styles.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The previous position; the new one is kept within the range.
    int SetScrollPos(int pos, BOOL redraw = TRUE);
    int GetScrollPos() const;
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
    // The furthest position: the range's end less the page.
    int GetScrollLimit();
};
