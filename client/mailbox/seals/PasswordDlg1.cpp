/*
 * Checks the typed account password, by the server when a request can be queued and otherwise
 * against the stored one. After a queued request OnOK returns with the dialog still open; the
 * answer reaches onReceive on the link's thread, which posts it to the window so that OnReplyOk or
 * OnCheckFailed acts on the dialog's own thread. A time-out or a lost link ends in the same
 * wrong-password message, and the user may try again. The window handle, kept as m_invokeId, ties
 * request, answer and dialog together.
 */
#include "client/mailbox/seals/PasswordDlg1.h"

#include <cstring>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SealedPassword.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "foundation/xml/XmlDocument.h"
#include "platform/win32/Gbk.h"

IMPLEMENT_DYNCREATE(CPasswordDlg1, CXTResizeDialog)

BEGIN_MESSAGE_MAP(CPasswordDlg1, CXTResizeDialog)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_MESSAGE(WM_REPLYOK, OnReplyOk)
ON_MESSAGE(CPasswordDlg1::kMsgCheckFailed, OnCheckFailed)
END_MESSAGE_MAP()

namespace {

constexpr size_t kPasswordBytes = 255;

// The clear password of a stored Base64 text, cut to kPasswordBytes.
std::string decodeBounded(const std::string& base64) {
    // One byte more than the decoder may fill, all zero, so the text is terminated even at full
    // length. A zero byte inside the decoded data ends the password there.
    char clear[kPasswordBytes + 1] = {};
    Base64Decode(base64.c_str(), base64.size(), clear, kPasswordBytes);
    std::string result(clear, ::strnlen(clear, kPasswordBytes));
    std::memset(clear, 0, sizeof clear);
    return result;
}

std::string currentAccountPath() {
    char path[256] = {};
    theApp.getCurAccountPath(path);
    return path;
}

}  // namespace

CPasswordDlg1::CPasswordDlg1(CWnd* parent)
    : CXTResizeDialog(IDD, parent), m_accounts(std::make_unique<XmlDocument>()) {}

CPasswordDlg1::~CPasswordDlg1() = default;

void CPasswordDlg1::DoDataExchange(CDataExchange* dx) {
    CXTResizeDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEAL_PASSWORD, m_editPassword);
    DDX_Text(dx, IDC_SEAL_PASSWORD, m_strPassword);
}

BOOL CPasswordDlg1::OnInitDialog() {
    CXTResizeDialog::OnInitDialog();
    // The window handle as a number: it goes out with the request, is compared in onReceive and is
    // cast back to a HWND for posting. It is set before the listener is added, so that a callback
    // finds it; it is atomic because the link's thread reads it.
    m_invokeId = settings::invokeIdOf(m_hWnd);
    AgentHelp::getInstance()->addEventListener(this);
    const std::string main = std::string(theApp.getAppDirectory()) + "\\account.xml";
    // The backup is tried only when the main file does not load. With neither there is nothing to
    // compare with, so the dialog closes as cancelled.
    if (!m_accounts->load(main.c_str()) && !m_accounts->load("account-bak.xml")) {
        AfxMessageBox(settings::loadText(IDS_SEAL_NO_ACCOUNTS).c_str());
        EndDialog(IDCANCEL);
    }
    return TRUE;
}

void CPasswordDlg1::OnDestroy() {
    // Before the window goes: no answer is posted to a closed dialog.
    AgentHelp::getInstance()->removeEventListener(this);
    CXTResizeDialog::OnDestroy();
}

void CPasswordDlg1::OnOK() {
    UpdateData(TRUE);
    // The base OnOK is not called, because it would close the dialog before the answer is in.
    if (SendCheckPassword()) {
        // Without an answer in 15 seconds OnTimer reports failure, so the user is not left
        // waiting.
        SetTimer(kTimeoutTimer, kTimeoutMs, nullptr);
        return;
    }
    // No request is under way, so the stored password decides at once.
    const std::string path = currentAccountPath();
    if (!path.empty() && matchesStoredPassword(path)) {
        EndDialog(IDOK);
        return;
    }
    showWrongPassword();
}

bool CPasswordDlg1::matchesStoredPassword(const std::string& accountPath) {
    std::string stored;
    m_accounts->getAttribute(accountPath.c_str(), "FaxPassword", stored);
    stored.resize(std::min<size_t>(stored.size(), 1023));
    // The file holds the password sealed for the user; an older file's plain
    // Base64 form is still taken. A value that does not open matches nothing.
    std::string opened;
    bool matches = false;
    // The result tells what opened holds: the clear password for Opened, Base64 text still to be
    // decoded for Legacy.
    switch (openStoredPassword(stored, &opened)) {
        case StoredPassword::Opened:
            // Same limit of 255 bytes as decodeBounded applies to the older form.
            opened.resize(std::min(opened.size(), kPasswordBytes));
            matches = vplat::gbkEqualsNoCase(opened, m_strPassword.str());
            break;
        case StoredPassword::Legacy: {
            const std::string clear = decodeBounded(opened);
            matches = vplat::gbkEqualsNoCase(clear, m_strPassword.str());
            break;
        }
        case StoredPassword::Unopenable:
            break;
    }
    // Overwrites the clear text before the string is released.
    std::fill(opened.begin(), opened.end(), '\0');
    return matches;
}

bool CPasswordDlg1::SendCheckPassword() {
    AgentHelp* help = AgentHelp::getInstance();
    // Without a running link OnOK goes on to the stored password.
    if (!help->isRunning())
        return false;
    const std::string path = currentAccountPath();
    if (path.empty()) {
        showWrongPassword();
        return false;
    }
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string user;
    store->readAttrString(path.c_str(), "FaxUser", user);
    if (user.empty()) {
        showWrongPassword();
        return false;
    }
    std::string encoded;
    store->readAttrString(path.c_str(), "FaxPassword", encoded);
    std::string old = decodeBounded(encoded);
    // Parameters stay in the shared helper between requests, so it is cleared before the new ones
    // are set.
    help->resetParams();
    help->setParam("command", "checkpassword-z");
    help->setParam("faxuser", user.c_str());
    help->setParam("oldpassword", old.c_str());
    help->setParam("password", m_strPassword);
    help->setIntParam("invokeid", m_invokeId);
    help->setParam("devicename", ("fax:///" + user).c_str());
    std::fill(old.begin(), old.end(), '\0');
    // True means only that the request was queued; whether the password is right comes later
    // through onReceive.
    const bool queued = help->invoke();
    cpLog(LOG_INFO, queued ? "checkpassword-z Invoke Success!" : "checkpassword-z Invoke Failed");
    return queued;
}

int CPasswordDlg1::onReceive(MCP::Event* event) {
    // Answers to other windows' requests or to other commands are passed over: both the id and the
    // event name must match.
    if (event->getLong("invokeid") != m_invokeId ||
        !vplat::gbkEqualsNoCase(event->getString("event"), "checkpassword-z"))
        return 1;
    const HWND self = reinterpret_cast<HWND>(static_cast<intptr_t>(m_invokeId.load()));
    ::KillTimer(self, kTimeoutTimer);
    // Any result other than "success", in whatever letter case, counts as a failed check.
    const bool success = vplat::gbkEqualsNoCase(event->getString("result"), "success");
    ::PostMessageA(self, success ? WM_REPLYOK : kMsgCheckFailed, 0, 0);
    return 1;
}

int CPasswordDlg1::onDisconnect() {
    const HWND self = reinterpret_cast<HWND>(static_cast<intptr_t>(m_invokeId.load()));
    // Posting to a null handle would put the message into the calling thread's own queue instead
    // of a window's.
    if (self)
        ::PostMessageA(self, kMsgCheckFailed, 0, 0);
    return 1;
}

LRESULT CPasswordDlg1::OnReplyOk(WPARAM, LPARAM) {
    // Runs on the window's thread, where EndDialog may be called; the listener only posts.
    EndDialog(IDOK);
    return 0;
}

LRESULT CPasswordDlg1::OnCheckFailed(WPARAM, LPARAM) {
    showWrongPassword();
    return 0;
}

void CPasswordDlg1::OnTimer(UINT_PTR id) {
    if (id != kTimeoutTimer) {
        Default();
        return;
    }
    // Windows timers repeat, and the message box below keeps dispatching messages, so the timer is
    // stopped first.
    KillTimer(kTimeoutTimer);
    showWrongPassword();
}

void CPasswordDlg1::showWrongPassword() {
    AfxMessageBox(settings::loadText(IDS_SEAL_WRONG_PASSWORD).c_str());
}
