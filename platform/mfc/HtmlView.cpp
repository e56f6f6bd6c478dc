// The HTML view's model of the browser: navigation, history and reloads.
#include "platform/mfc/HtmlView.h"

#include "platform/gdi/GdiColour.h"
#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/GdiClasses.h"

IMPLEMENT_DYNCREATE(CHtmlView, CView)
IMPLEMENT_DYNCREATE(CXTHtmlView, CHtmlView)

void CHtmlView::Navigate(LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers) {
    start(url, flags, targetFrame, headers, Move::fresh);
}

void CHtmlView::start(const char* url, DWORD flags, const char* target, const char* headers,
                      Move move) {
    const std::string address = url ? url : "";
    // Outside addresses are bounded; a longer one is refused, never cut.
    if (address.size() > kMaxAddress)
        return;
    BOOL cancel = FALSE;
    OnBeforeNavigate2(address.c_str(), flags, target ? target : "", headers ? headers : "",
                      &cancel);
    if (cancel)
        return;
    m_pending = address;
    m_pendingMove = move;
    m_loading = true;
}

void CHtmlView::GoBack() {
    if (!m_back.empty())
        start(m_back.back().c_str(), 0, nullptr, nullptr, Move::back);
}

void CHtmlView::GoForward() {
    if (!m_forward.empty())
        start(m_forward.back().c_str(), 0, nullptr, nullptr, Move::forward);
}

void CHtmlView::GoHome() {
    start(m_home.c_str(), 0, nullptr, nullptr, Move::fresh);
}

void CHtmlView::Stop() {
    m_pending.clear();
    m_loading = false;
}

void CHtmlView::Refresh() {
    Refresh2(REFRESH_NORMAL);
}

void CHtmlView::Refresh2(int level) {
    // A reload raises no navigation events; there must be a page.
    if (m_location.empty())
        return;
    ++m_refreshes;
    m_lastRefreshLevel = level;
}

void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, LPCSTR, BOOL*) {}

void CHtmlView::OnNavigateComplete2(LPCSTR) {}

void CHtmlView::OnDocumentComplete(LPCSTR) {}

BOOL CHtmlView::completeNavigationForTesting() {
    if (!m_loading)
        return FALSE;
    const std::string url = m_pending;
    const Move move = m_pendingMove;
    m_loading = false;
    m_pending.clear();
    if (move == Move::back) {
        m_back.pop_back();
        if (!m_location.empty())
            m_forward.push_back(m_location);
    } else if (move == Move::forward) {
        m_forward.pop_back();
        if (!m_location.empty())
            m_back.push_back(m_location);
    } else {
        if (!m_location.empty())
            m_back.push_back(m_location);
        m_forward.clear();
    }
    m_location = url;
    OnNavigateComplete2(url.c_str());
    // The view may have been told to go elsewhere meanwhile; the event
    // still names the page that completed.
    OnDocumentComplete(url.c_str());
    return TRUE;
}

void CHtmlView::navigateFromPageForTesting(LPCSTR url) {
    start(url, 0, nullptr, nullptr, Move::fresh);
}

void CHtmlView::OnDraw(CDC* dc) {
    // Nothing is rendered: a white page.
    CRect rc;
    GetClientRect(&rc);
    vplat::mfc::ctl::fillSolid(dc->m_hDC, rc, RGB(255, 255, 255));
}
