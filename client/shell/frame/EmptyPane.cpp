/*
 * Fills the client area with a system brush, which needs no freeing.
 */
#include "client/shell/frame/EmptyPane.h"

#include "platform/gdi/GdiColour.h"

IMPLEMENT_DYNCREATE(CEmptyPane, CView)

void CEmptyPane::OnDraw(CDC* dc) {
    CRect rect;
    GetClientRect(&rect);
    ::FillRect(*dc, &rect, ::GetSysColorBrush(COLOR_WINDOW));
}
