// The main window's session with the fax server: not yet connected. Every
// operation answers as a session that never got a link.
#include <deque>

#include "client/shell/frame/MainFrame.h"
#include "foundation/core/Event.h"

int CMainFrame::SessionThread() {
    return 0;
}

int CMainFrame::openFaxServer() {
    return 0;
}

void CMainFrame::closeFaxServer() {}

const char* CMainFrame::resolveHost(const char* host) {
    return host;
}

int CMainFrame::SendLogin() {
    return 0;
}

const char* CMainFrame::computeNetFaxFlag() {
    return "";
}

int CMainFrame::SendLogout() {
    return 0;
}

int CMainFrame::onDisconnect() {
    return 1;
}

int CMainFrame::onReceive(MCP::Event*) {
    return 1;
}

int CMainFrame::onProcess(MCP::Event*) {
    return 0;
}

BOOL CMainFrame::OnSessionTimer(UINT_PTR id) {
    if (id != TIMER_STARTSESSION && id != TIMER_TRAYANIMATE && id != TIMER_LOGINTIMEOUT &&
        id != TIMER_RETRYLOGIN)
        return FALSE;
    KillTimer(id);
    return TRUE;
}

void CMainFrame::OnOnline() {}

int CMainFrame::StartWebLogin() {
    return 1;
}

LRESULT CMainFrame::OnStartLogin(WPARAM, LPARAM) {
    return 1;
}

LRESULT CMainFrame::OnReceive(WPARAM, LPARAM lParam) {
    delete reinterpret_cast<MCP::Event*>(lParam);
    return lParam ? 1 : 0;
}

LRESULT CMainFrame::OnAddressSync(WPARAM, LPARAM) {
    return 1;
}

int CMainFrame::SendNetAddressSync() {
    return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CFrameWnd::WindowProc(message, wParam, lParam);
}

int CMainFrame::addPendingEvent(MCP::Event* event) {
    if (!event)
        return 0;
    VLock lock(m_pendingLock);
    m_pendingEvents.push_back(event);
    return 1;
}

MCP::Event* CMainFrame::findPendingEvent(const char* key, long value) {
    VLock lock(m_pendingLock);
    for (MCP::Event* e : m_pendingEvents)
        if (e && e->getLong(key) == value)
            return e;
    return nullptr;
}

MCP::Event* CMainFrame::frontPendingEvent() {
    VLock lock(m_pendingLock);
    return m_pendingEvents.empty() ? nullptr : m_pendingEvents.front();
}

void CMainFrame::popPendingEvent() {
    VLock lock(m_pendingLock);
    if (!m_pendingEvents.empty())
        m_pendingEvents.pop_front();
}

int CMainFrame::SendQueryFaxList() {
    return 0;
}

int CMainFrame::SendQueryFax() {
    return 0;
}

int CMainFrame::SendUpdateFax(MCP::Event*) {
    return 0;
}

int CMainFrame::RunDownloadStep() {
    return 0;
}

const char* CMainFrame::baseFileName(const char* path) {
    return path ? path : "";
}

int CMainFrame::SendUpdateRequest() {
    return 0;
}

void CMainFrame::OnCheckUpdate() {}

int CMainFrame::showWebFaxService(const char*, const char*) {
    return 1;
}

const char* CMainFrame::md5Text(const char*) {
    return "";
}

int CMainFrame::OnWebLoginPage() {
    return 1;
}

int CMainFrame::OnLoginFailedPage() {
    return 1;
}

void CMainFrame::PostAdViewNavigate() {}

void CMainFrame::RefreshAdView() {}

void CMainFrame::OnHelpTopics() {}

void CMainFrame::OnSelfService() {}

void CMainFrame::OnForum() {}

void CMainFrame::OnUpdateOnline(CCmdUI* cmdUI) {
    cmdUI->Enable(m_loggedIn == 0);
}

void CMainFrame::OnUpdateCheckUpdate(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateSelfService(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateForum(CCmdUI* cmdUI) {
    cmdUI->Enable(FALSE);
}

void CMainFrame::OnUpdateAccountProperties(CCmdUI* cmdUI) {
    cmdUI->Enable(m_accountCommand != 0);
}

void CMainFrame::body() {
    SessionThread();
}
