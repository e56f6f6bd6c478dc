#include "platform/mfc/TipWindow.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/App.h"
#include "platform/mfc/GdiClasses.h"

IMPLEMENT_DYNAMIC(CXTTipWindow, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CXTTipWindow, CWnd)
    ON_WM_TIMER()
    ON_WM_PAINT()
END_MESSAGE_MAP()
// clang-format on

namespace {

constexpr UINT_PTR kHideTimer = 1;
constexpr int kLineHeight = 14;
constexpr int kCharWidth = 6;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

}  // namespace

BOOL CXTTipWindow::Create(CWnd* parent) {
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, cls, "", WS_POPUP | WS_BORDER,
                    RECT{0, 0, 0, 0}, parent, 0);
}

void CXTTipWindow::SetTipText(LPCSTR title, LPCSTR text, BOOL redraw) {
    m_title = title ? title : "";
    m_text = text ? text : "";
    if (redraw && m_hWnd)
        Invalidate();
}

CSize CXTTipWindow::textSize() {
    size_t widest = m_title.size();
    const std::vector<std::string> lines = linesOf(m_text);
    for (const std::string& l : lines) widest = std::max(widest, l.size());
    const int rows = static_cast<int>(lines.size()) + (m_title.empty() ? 0 : 1);
    return CSize(static_cast<int>(widest) * kCharWidth + 2 * m_margins.cx + 8,
                 rows * (kLineHeight + m_lineSpace) + 2 * m_margins.cy + 6);
}

BOOL CXTTipWindow::ShowTipWindow(const CPoint& point, DWORD style, UINT, UINT elapse) {
    if (!m_hWnd)
        return FALSE;
    m_style = style;
    const CSize size = textSize();
    SetWindowPos(nullptr, point.x, point.y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    KillTimer(kHideTimer);
    if (elapse)
        SetTimer(kHideTimer, elapse);
    Invalidate();
    return TRUE;
}

void CXTTipWindow::HideTipWindow() {
    if (!m_hWnd)
        return;
    KillTimer(kHideTimer);
    ShowWindow(SW_HIDE);
}

void CXTTipWindow::OnTimer(UINT_PTR id) {
    if (id == kHideTimer)
        HideTipWindow();
}

void CXTTipWindow::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, RGB(255, 255, 225));
    dc.SetBkMode(TRANSPARENT);
    int y = m_margins.cy + 2;
    const int x = m_margins.cx + 3;
    if (!m_title.empty()) {
        dc.TextOut(x, y, m_title.c_str(), static_cast<int>(m_title.size()));
        y += kLineHeight + m_lineSpace;
    }
    for (const std::string& line : linesOf(m_text)) {
        dc.TextOut(x, y, line.c_str(), static_cast<int>(line.size()));
        y += kLineHeight + m_lineSpace;
    }
}
