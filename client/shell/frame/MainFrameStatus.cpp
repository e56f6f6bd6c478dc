// The texts of the main window's status panes and its online state. Changes
// asked for on other threads are posted to the window thread, so that no
// thread waits for the main window.
#include <strings.h>

#include <cstring>

#include "client/resources/FrameIds.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/MainFrame.h"
#include "client/shell/frame/StatusBar.h"
#include "platform/win32/Gbk.h"

namespace {

// Creates a bar of five text panes and keeps them, the tray icon and the stored online state up to
// date. The pane setters end in ShowPaneText, which writes at once on the window's own thread and
// otherwise posts a copy for OnSetPaneTextMessage. SetOnlineState works the same way, its message
// handler calling it again on the window thread. Text that arrives before the bar is created is
// dropped.
constexpr UINT kIndicators[] = {ID_SEPARATOR, IDS_INDICATOR_STATE, IDS_INDICATOR_ACCOUNT,
                                IDS_INDICATOR_FAXSTATE, IDS_INDICATOR_USERS};
// Indexed by pane number like kIndicators, so both tables must change together. The entry for pane
// 0 is not read, since the loop sets widths from pane 1 on.
constexpr int kPaneWidths[] = {0, 50, 200, 350, 150};

bool isChinese() {
    char language[16] = {};
    ::LoadStringA(nullptr, IDS_LANGUAGE, language, sizeof language);
    return strcasecmp(language, "cn") == 0;
}

}  // namespace

int CMainFrame::CreateStatusBar() {
    m_wndStatusBar = std::make_unique<XStatusBar>();
    if (!m_wndStatusBar->Create(this, kIndicators, 5, SBPS_STRETCH))
        return 0;
    // This flag, not the pointer, says that the bar can take text, because the object also exists
    // after a failed Create.
    m_statusBarCreated = 1;
    for (int i = 0; i < 5; ++i) {
        m_wndStatusBar->SetPaneMode(i, XSB_TEXT);
        m_wndStatusBar->SetPaneFont(i, "Arial", 90);
        if (i > 0)
            m_wndStatusBar->SetPaneWidth(i, kPaneWidths[i]);
    }
    m_wndStatusBar->SetPaneText(0, "", "");
    return 1;
}

// Pane texts set on another thread travel as a copy the handler frees.
void CMainFrame::ShowPaneText(int pane, const std::string& text) {
    if (!m_statusBarCreated)
        return;
    if (::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        // The extra byte holds the closing zero, so the text "State:" takes 7 bytes.
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
        // After a successful post the copy belongs to the handler. If the post fails no handler
        // will run, so it is freed here.
        if (!PostMessage(WM_SETPANETEXT, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(copy)))
            delete[] copy;
        return;
    }
    m_wndStatusBar->SetPaneText(pane, text.c_str(), text.c_str());
}

LRESULT CMainFrame::OnSetPaneTextMessage(WPARAM wParam, LPARAM lParam) {
    // Takes ownership first, so the copy is freed even when there is no bar to show it.
    std::unique_ptr<char[]> text(reinterpret_cast<char*>(lParam));
    if (text && m_statusBarCreated)
        m_wndStatusBar->SetPaneText(static_cast<int>(wParam), text.get(), text.get());
    return 1;
}

void CMainFrame::SetMessagePaneText(LPCSTR text) {
    ShowPaneText(0, text ? text : "");
}

void CMainFrame::SetStatePaneText(LPCSTR text) {
    ShowPaneText(1, std::string(isChinese() ? "状态:" : "State:") + (text ? text : ""));
}

void CMainFrame::SetAccountPaneText(LPCSTR number) {
    std::string shown =
        std::string(isChinese() ? "网络传真号:" : "NetFaxNo:") + (number ? number : "");
    // The suffix depends on the length of the application's own number, not on the argument: 11
    // characters or more get the first text, fewer the second.
    if (isChinese() && strcasecmp(SysConfig::getInstance()->getName().c_str(), "fostar") == 0)
        shown += theApp.getNetFaxNo().size() >= 11 ? "(增强版)" : "(普通版)";
    ShowPaneText(2, shown);
}

void CMainFrame::SetFaxStatePaneText(LPCSTR text) {
    ShowPaneText(3, std::string(isChinese() ? "传真状态:" : "FaxState:") + (text ? text : ""));
}

void CMainFrame::SetAddressPaneText(LPCSTR text) {
    ShowPaneText(4, std::string("IP:") + (text ? text : ""));
}

// The number is shown in plain decimal, so 5 appears as "IP:5".
void CMainFrame::SetAddressPaneText(int number) {
    SetAddressPaneText(std::to_string(number).c_str());
}

// The pointer leads into m_stateText, so the next call overwrites the text. Any state other than 1
// or 2 reads as offline.
LPCSTR CMainFrame::GetStateText(int state) {
    const UINT id = state == 1   ? IDS_STATE_ONLINE
                    : state == 2 ? IDS_STATE_FAILED
                                 : IDS_STATE_OFFLINE;
    ::LoadStringA(nullptr, id, m_stateText, sizeof m_stateText);
    return m_stateText;
}

void CMainFrame::SetOnlineState(int state) {
    // Without a window there is nothing to post to, so the state is then stored directly on the
    // calling thread.
    if (m_hWnd && ::GetWindowThreadProcessId(m_hWnd, nullptr) != ::GetCurrentThreadId()) {
        PostMessage(WM_SETONLINESTATE, static_cast<WPARAM>(state), 0);
        return;
    }
    m_onlineState = state;
    SetStatePaneText(GetStateText(state));
    m_tray.SetIcon(state);
}

LRESULT CMainFrame::OnSetOnlineStateMessage(WPARAM wParam, LPARAM) {
    SetOnlineState(static_cast<int>(wParam));
    return 1;
}
