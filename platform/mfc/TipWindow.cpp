/*
 * Lays out, shows and times a tip made of a title and lines. Create must come first, as it makes
 * the window and the bold font; SetTipText may be called before or after it. ShowTipWindow takes
 * the size from Measure, places the window and starts the timer, and OnTimer ends the display
 * through HideTipWindow. Measure and OnPaint add up the same fonts, margins, border and line
 * space, so a change to one needs the same change in the other. New text in a shown tip is
 * repainted at the old size until the next ShowTipWindow.
 */
#include "platform/mfc/TipWindow.h"

#include <algorithm>

#include "platform/mfc/ControlPaint.h"

BEGIN_MESSAGE_MAP(CXTTipWindow, CWnd)
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

constexpr UINT_PTR kHideTimer = 1;
constexpr int kBorder = 1;

// A stock object belongs to the system and needs no deleting.
HFONT textFont() {
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

// The line's extent in the font; an empty line is as tall as a blank.
SIZE extentOf(HDC dc, HFONT font, const std::string& line) {
    // The old font goes back before the return, so the caller's DC does not keep one that may be
    // deleted later.
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    const std::string measured = line.empty() ? " " : line;
    ::GetTextExtentPoint32A(dc, measured.c_str(), static_cast<int>(measured.size()), &size);
    if (line.empty())
        size.cx = 0;
    ::SelectObject(dc, old);
    return size;
}

}  // namespace

// The empty PostNcDestroy leaves the object's lifetime to its owner; destroying the window here
// does not delete it.
CXTTipWindow::~CXTTipWindow() {
    if (m_hWnd)
        DestroyWindow();
}

BOOL CXTTipWindow::Create(CWnd* parent) {
    if (m_hWnd || !parent || !parent->m_hWnd)
        return FALSE;
    // The bold font is the text font with only its weight changed, so title and lines match in
    // face and size.
    LOGFONTA lf{};
    ::GetObjectA(textFont(), sizeof lf, &lf);
    lf.lfWeight = FW_BOLD;
    m_boldFont.CreateFontIndirect(&lf);
    return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                    AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW)), nullptr, WS_POPUP, 0,
                    0, 1, 1, parent->m_hWnd, nullptr);
}

void CXTTipWindow::SetTipText(LPCSTR title, LPCSTR text) {
    m_title = title ? title : "";
    m_lines.clear();
    const std::string all = text ? text : "";
    // "a\nb" gives "a" and "b"; a closing line feed adds an empty last line, and null text gives
    // one empty line.
    for (size_t start = 0;;) {
        const size_t end = all.find('\n', start);
        m_lines.push_back(all.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

// With a title of 60x13, lines of 80x13 and 40x13, margins of 4 and 2 and a line space of 3, the
// width is 80 + 2 * 5 = 90 and the height 13 + 2 * 16 + 2 * 3 = 51.
CSize CXTTipWindow::Measure() {
    HDC dc = ::CreateCompatibleDC(nullptr);
    const SIZE title = extentOf(dc, static_cast<HFONT>(m_boldFont.m_hObject), m_title);
    int width = title.cx;
    int height = title.cy;
    for (const std::string& line : m_lines) {
        const SIZE size = extentOf(dc, textFont(), line);
        width = std::max<int>(width, size.cx);
        height += m_lineSpace + size.cy;
    }
    ::DeleteDC(dc);
    return CSize(width + 2 * (m_margins.cx + kBorder), height + 2 * (m_margins.cy + kBorder));
}

void CXTTipWindow::ShowTipWindow(CPoint screenPoint, UINT elapseMs) {
    if (!m_hWnd)
        return;
    const CSize size = Measure();
    // Neither this call nor SW_SHOWNA activates the tip, so the user's window keeps the focus.
    SetWindowPos(nullptr, screenPoint.x, screenPoint.y, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNA);
    Invalidate(FALSE);
    // Setting a timer under the same id replaces the running one, so showing the tip again starts
    // its time afresh.
    SetTimer(kHideTimer, std::max<UINT>(1, elapseMs));
}

void CXTTipWindow::HideTipWindow() {
    if (!m_hWnd)
        return;
    // Windows timers repeat until killed.
    KillTimer(kHideTimer);
    ShowWindow(SW_HIDE);
}

BOOL CXTTipWindow::IsTipShown() const {
    return m_hWnd && ::IsWindowVisible(m_hWnd);
}

void CXTTipWindow::OnTimer(UINT_PTR id) {
    if (id != kHideTimer)
        return CWnd::OnTimer(id);
    HideTipWindow();
}

// Reports the background as done, since OnPaint fills the whole client area; erasing first would
// flicker.
BOOL CXTTipWindow::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CXTTipWindow::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    namespace ctl = vplat::mfc::ctl;
    CRect rc;
    GetClientRect(&rc);
    ctl::fillSolid(dc.m_hDC, rc, ::GetSysColor(COLOR_INFOBK));
    ctl::frame(dc.m_hDC, rc, ::GetSysColor(COLOR_INFOTEXT));
    ::SetBkMode(dc.m_hDC, TRANSPARENT);
    ::SetTextColor(dc.m_hDC, ::GetSysColor(COLOR_INFOTEXT));
    const int x = kBorder + m_margins.cx;
    int y = kBorder + m_margins.cy;
    // Draws one line and moves y down by its height plus the line space, the same step Measure
    // counts.
    const auto line = [&](HFONT font, const std::string& text) {
        HGDIOBJ old = ::SelectObject(dc.m_hDC, font);
        ::TextOutA(dc.m_hDC, x, y, text.c_str(), static_cast<int>(text.size()));
        ::SelectObject(dc.m_hDC, old);
        y += extentOf(dc.m_hDC, font, text).cy + m_lineSpace;
    };
    line(static_cast<HFONT>(m_boldFont.m_hObject), m_title);
    for (const std::string& text : m_lines) line(textFont(), text);
}
