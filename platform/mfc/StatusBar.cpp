// The class library's status bar: panes from indicators, their layout, the
// plain painting and the states from update handlers.
#include "platform/mfc/StatusBar.h"

#include <algorithm>

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Resources.h"

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_WM_PAINT()
ON_WM_SIZE()
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

namespace {

// The state of one pane for its update handler.
class CStatusCmdUI : public CCmdUI {
  public:
    explicit CStatusCmdUI(CStatusBar* bar) : m_bar(bar) {}
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        const UINT style = m_bar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_bar->SetPaneStyle(static_cast<int>(m_nIndex),
                            on ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED));
    }
    void SetCheck(int check) override {
        const UINT style = m_bar->GetPaneStyle(static_cast<int>(m_nIndex));
        m_bar->SetPaneStyle(static_cast<int>(m_nIndex),
                            check ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT));
    }
    void SetText(LPCSTR text) override { m_bar->SetPaneText(static_cast<int>(m_nIndex), text); }

  private:
    CStatusBar* m_bar;
};

}  // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, id);
}

BOOL CStatusBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
    if (!parent || m_hWnd)
        return FALSE;
    m_dwStyle = CBRS_BOTTOM;
    RECT rc{0, 0, 100, CalcHeight()};
    if (!CWnd::CreateEx(0, AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), nullptr,
                        (style & ~static_cast<DWORD>(0xFFFF)) | WS_CHILD, rc, parent, id))
        return FALSE;
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, parent)) {
        frame->AddControlBar(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    if (count < 0 || (count > 0 && !ids))
        return FALSE;
    m_panes.clear();
    BOOL ok = TRUE;
    for (int i = 0; i < count; ++i) {
        Pane p;
        p.id = ids[i];
        if (p.id != ID_SEPARATOR) {
            const char* text = vplat::mfc::findString(p.id);
            if (text)
                p.text = text;
            else
                ok = FALSE;
            p.width = textWidth(p.text);
        }
        m_panes.push_back(p);
    }
    Invalidate();
    return ok;
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int i = 0; i < GetCount(); ++i)
        if (m_panes[static_cast<size_t>(i)].id == id)
            return i;
    return -1;
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].id : 0;
}

std::vector<RECT> CStatusBar::paneRects() const {
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    std::vector<RECT> rects;
    int fixed = 0;
    for (const Pane& p : m_panes)
        if (!(p.style & SBPS_STRETCH))
            fixed += p.width + 2 * kBorder + kGap;
    // The panes end where the size grip begins.
    const int stretch = std::max(0, client.Width() - kGripWidth - fixed);
    int x = 0;
    for (const Pane& p : m_panes) {
        const int w = (p.style & SBPS_STRETCH) ? stretch : p.width + 2 * kBorder;
        rects.push_back(RECT{x, kBorder, x + w, client.Height()});
        x += w + kGap;
    }
    return rects;
}

void CStatusBar::GetItemRect(int index, LPRECT rect) const {
    if (!rect)
        return;
    *rect = RECT{0, 0, 0, 0};
    if (index < 0 || index >= GetCount())
        return;
    *rect = paneRects()[static_cast<size_t>(index)];
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const {
    id = 0;
    style = 0;
    width = 0;
    if (index < 0 || index >= GetCount())
        return;
    const Pane& p = m_panes[static_cast<size_t>(index)];
    id = p.id;
    style = p.style;
    width = p.width;
}

void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width) {
    if (index < 0 || index >= GetCount())
        return;
    Pane& p = m_panes[static_cast<size_t>(index)];
    p.id = id;
    p.style = style;
    p.width = width;
    Invalidate();
}

UINT CStatusBar::GetPaneStyle(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].style : 0;
}

void CStatusBar::SetPaneStyle(int index, UINT style) {
    if (index < 0 || index >= GetCount() || m_panes[static_cast<size_t>(index)].style == style)
        return;
    m_panes[static_cast<size_t>(index)].style = style;
    Invalidate();
}

CString CStatusBar::GetPaneText(int index) const {
    CString text;
    GetPaneText(index, text);
    return text;
}

void CStatusBar::GetPaneText(int index, CString& text) const {
    text = index >= 0 && index < GetCount() ? m_panes[static_cast<size_t>(index)].text.c_str() : "";
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
    if (index < 0 || index >= GetCount())
        return FALSE;
    std::string& now = m_panes[static_cast<size_t>(index)].text;
    const std::string next = text ? text : "";
    if (now == next)
        return TRUE;
    now = next;
    if (update && m_hWnd) {
        const RECT r = paneRects()[static_cast<size_t>(index)];
        InvalidateRect(&r, TRUE);
    }
    return TRUE;
}

HFONT CStatusBar::barFont() const {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

int CStatusBar::textWidth(const std::string& text) const {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, barFont());
    const int w = vplat::mfc::ctl::textWidth(dc, text);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return w;
}

int CStatusBar::CalcHeight() const {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, barFont());
    const int h = vplat::mfc::ctl::lineHeight(dc);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    return h + 2 * kBorder + 4;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL) {
    CStatusCmdUI state(this);
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        state.m_nIndex = i;
        state.m_nID = m_panes[i].id;
        if (state.m_nID != ID_SEPARATOR)
            state.DoUpdate(target, FALSE);
    }
}

void CStatusBar::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    CRect client;
    GetClientRect(&client);
    namespace ctl = vplat::mfc::ctl;
    ctl::fillSolid(dc, client, ::GetSysColor(COLOR_3DFACE));
    HGDIOBJ oldFont = ::SelectObject(dc, barFont());
    const std::vector<RECT> rects = paneRects();
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const Pane& p = m_panes[i];
        RECT r = rects[i];
        if (!(p.style & SBPS_NOBORDERS))
            ::DrawEdge(dc, &r, (p.style & SBPS_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                       BF_RECT);
        if (p.style & SBPS_OWNERDRAW) {
            DRAWITEMSTRUCT item{};
            item.CtlID = static_cast<UINT>(GetDlgCtrlID());
            item.itemID = static_cast<UINT>(i);
            item.hwndItem = m_hWnd;
            item.hDC = dc.m_hDC;
            item.rcItem = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            item.itemData = p.ownerData;
            DrawItem(&item);
            continue;
        }
        const COLORREF colour = (p.style & SBPS_DISABLED) ? ::GetSysColor(COLOR_GRAYTEXT)
                                                          : ::GetSysColor(COLOR_BTNTEXT);
        RECT text{r.left + kBorder, r.top, r.right - kBorder, r.bottom};
        ::SetTextColor(dc, colour);
        ::SetBkMode(dc, TRANSPARENT);
        ::DrawTextA(dc, p.text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    ::SelectObject(dc, oldFont);
}

void CStatusBar::DrawItem(LPDRAWITEMSTRUCT) {}

void CStatusBar::SetPaneOwnerData(int index, ULONG_PTR data) {
    if (index < 0 || index >= GetCount())
        return;
    m_panes[static_cast<size_t>(index)].ownerData = data;
    Invalidate();
}

void CStatusBar::OnSize(UINT, int, int) {
    Invalidate();
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
    // The window text is pane 0's, as the platform's bar keeps it.
    const int first = CommandToIndex(ID_SEPARATOR);
    SetPaneText(first >= 0 ? first : 0, reinterpret_cast<LPCSTR>(lParam));
    return Default();
}
