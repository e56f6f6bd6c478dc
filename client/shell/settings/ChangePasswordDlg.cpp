/*
 * Checks the typed passwords, sends the change command and waits for its outcome. OnOK sets
 * m_waiting and starts the timer; then either onReceive on the link thread or OnTimer on the
 * window thread clears the flag under m_waitLock, and whichever does so first decides the outcome.
 * onReceive posts its result to OnReplyOk, which closes the dialog or reports the failure, while
 * OnTimer reports a time-out directly. The creator must have filled m_strCommand and m_strFaxUser
 * before OK is pressed.
 */
#include "client/shell/settings/ChangePasswordDlg.h"

#include "client/shell/PrivateMessages.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Event.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNAMIC(CChangePasswordDlg, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CChangePasswordDlg, CXTResizeDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_REPLYOK, OnReplyOk)
END_MESSAGE_MAP()

CChangePasswordDlg::CChangePasswordDlg(CWnd* parent) : CXTResizeDialog(IDD, parent) {}

CChangePasswordDlg::~CChangePasswordDlg() = default;

void CChangePasswordDlg::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Control(dx, IDOK, m_btnOk);
    DDX_Control(dx, IDCANCEL, m_btnCancel);
    DDX_Control(dx, IDC_PWD_OLD, m_editOld);
    DDX_Control(dx, IDC_PWD_CONFIRM, m_editConfirm);
    DDX_Control(dx, IDC_PWD_NEW, m_editNew);
    DDX_Text(dx, IDC_PWD_NEW, m_strNewPassword);
    DDX_Text(dx, IDC_PWD_CONFIRM, m_strConfirmPassword);
    DDX_Text(dx, IDC_PWD_OLD, m_strOldPassword);
    DDX_Text(dx, IDC_PWD_STATUS, m_strStatus);
}

BOOL CChangePasswordDlg::OnInitDialog() {
    CXTResizeDialog::OnInitDialog();
    // Set before the listener is registered, since onReceive compares events with it from the link
    // thread; that is also why it is atomic. onReceive turns the same number back into the window
    // handle.
    m_invokeId = settings::invokeIdOf(m_hWnd);
    AgentHelp::getInstance()->addEventListener(this);
    UpdateData(FALSE);
    Invalidate();
    return TRUE;
}

void CChangePasswordDlg::OnDestroy() {
    // Before the window goes, so that no answer reaches a closed dialog.
    AgentHelp::getInstance()->removeEventListener(this);
    CXTResizeDialog::OnDestroy();
}

// Does not call the base class, which would close the dialog at once. Closing is left to
// OnReplyOk.
void CChangePasswordDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // An exact comparison, so a difference in case alone is a mismatch. Nothing has been sent or
    // armed yet, and the user can simply correct the fields.
    if (m_strNewPassword.str() != m_strConfirmPassword.str()) {
        AfxMessageBox(settings::loadText(IDS_PWD_MISMATCH).c_str());
        return;
    }
    // Both travel in the command's pair text.
    if (settings::holdsPairBar(m_strNewPassword.str()) ||
        settings::holdsPairBar(m_strOldPassword.str())) {
        AfxMessageBox(settings::kPairBarRefusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Waiting, with the time-out armed, before the command goes out: its
    // answer may come at once.
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        m_waiting = true;
    }
    SetTimer(kTimeoutTimer, kTimeoutMs);
    // A failed send undoes both preparations. If the timer and the flag were left standing,
    // OnTimer would report the same failure a second time.
    if (!SendChangePassword(m_strFaxUser, m_strOldPassword, m_strNewPassword)) {
        KillTimer(kTimeoutTimer);
        {
            std::lock_guard<std::mutex> guard(m_waitLock);
            m_waiting = false;
        }
        AfxMessageBox(settings::loadText(IDS_PWD_FAILED).c_str());
        return;
    }
    // A quick answer is only posted, so OnReplyOk cannot run before this handler returns, and its
    // enabling of the button cannot be overtaken by this disabling.
    m_btnOk.EnableWindow(FALSE);
    m_strStatus = settings::loadText(IDS_PWD_WAIT).c_str();
    UpdateData(FALSE);
    Invalidate();
}

int CChangePasswordDlg::SendChangePassword(const char* user, const char* oldPassword,
                                           const char* newPassword) {
    AgentHelp* help = AgentHelp::getInstance();
    // The front end is a shared instance, so its parameters are reset before those of this command
    // are set.
    help->resetParams();
    help->setParam("command", m_strCommand);
    help->setParam("faxuser", user);
    help->setParam("oldpassword", oldPassword);
    help->setParam("newpassword", newPassword);
    // The same value as m_invokeId, by which onReceive recognises the answer among the events of
    // the link.
    help->setIntParam("invokeid", settings::invokeIdOf(m_hWnd));
    return help->invoke() ? 1 : 0;
}

int CChangePasswordDlg::onReceive(MCP::Event* event) {
    // Listeners also see answers to other requests; those leave the waiting state untouched.
    if (event->getLong("invokeid") != m_invokeId)
        return 1;
    const HWND self = reinterpret_cast<HWND>(static_cast<intptr_t>(m_invokeId.load()));
    {
        std::lock_guard<std::mutex> guard(m_waitLock);
        if (!m_waiting)
            return 1;  // after the time-out: the user was told already
        m_waiting = false;
    }
    ::KillTimer(self, kTimeoutTimer);
    // An answer of another event name cannot confirm the change.
    const bool success = vplat::gbkEqualsNoCase(event->getString("event"), m_strCommand.str()) &&
                         vplat::gbkEqualsNoCase(event->getString("result"), "success");
    ::PostMessageA(self, WM_REPLYOK, success ? 1 : 0, 0);
    return 1;
}

// Runs on the window thread because the result was posted, so it may close the dialog and open
// message boxes.
LRESULT CChangePasswordDlg::OnReplyOk(WPARAM wParam, LPARAM) {
    if (wParam == 1) {
        UpdateData(TRUE);
        EndDialog(IDOK);
    } else {
        ReportFailure();
    }
    return 0;
}

void CChangePasswordDlg::OnTimer(UINT_PTR id) {
    if (id == kTimeoutTimer) {
        // A window timer repeats until it is killed, so this makes the time-out fire once.
        KillTimer(kTimeoutTimer);
        bool timedOut = false;
        {
            std::lock_guard<std::mutex> guard(m_waitLock);
            // Reading and clearing happen under one lock. If an answer took the flag first,
            // timedOut stays false and nothing is reported here.
            timedOut = m_waiting;
            m_waiting = false;
        }
        // Outside the lock, because the message box stays open until the user answers and would
        // otherwise block onReceive on the link thread.
        if (timedOut)
            ReportFailure();
    }
    UpdateData(FALSE);
    Default();
}

void CChangePasswordDlg::ReportFailure() {
    m_btnOk.EnableWindow(TRUE);
    AfxMessageBox(settings::loadText(IDS_PWD_FAILED).c_str());
}
