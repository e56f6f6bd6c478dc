/*
 * Drives the sender's modal dialog by messages: OnInitDialog reads the account, registers with the
 * link and starts the first uploads, and later steps follow from link events. The listener
 * operations post copies to OnLinkEvent, which owns and frees them and passes them to the Handle
 * methods. The confirmation that completes the uploads triggers the send, and its answer goes to
 * OnSendFaxAnswer. Cancel, failure and disconnect all end in End, whose m_ending flag makes events
 * still queued fall away. The turn of the single sender is kept in file-level variables under one
 * mutex.
 */
#include "client/mailbox/transfer/SendFaxDlg.h"

#include <cstring>
#include <filesystem>
#include <mutex>

#include "client/mailbox/transfer/SendFaxText.h"
#include "client/mailbox/transfer/TransferNotice.h"
#include "client/mailbox/transfer/TransferResources.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/session/AdapterList.h"
#include "client/shell/session/SessionMessages.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/mfc/LoadImage.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

// The link's events, copied and posted to the dialog's thread.
constexpr UINT WM_SENDFAXLINK = WM_APP + 0x121;
enum LinkEventKind : WPARAM { kReceive = 1, kProcess = 2, kDisconnect = 3 };

constexpr size_t kPasswordBytes = 256;

// g_claimed is set from claimSender on, g_running only once the window exists. Between the two the
// turn is taken while there is no window to post to, so both are needed; read and write them under
// the lock only.
std::mutex g_runningLock;
bool g_claimed = false;
HWND g_running = nullptr;

}  // namespace

IMPLEMENT_DYNAMIC(CSendFaxDlg, CDialog)

BEGIN_MESSAGE_MAP(CSendFaxDlg, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_SEND_CANCEL, OnCancelSend)
ON_MESSAGE(WM_RELOADOUTBOX, OnReloadOutbox)
ON_MESSAGE(WM_SENDFAXLINK, OnLinkEvent)
END_MESSAGE_MAP()

CSendFaxDlg::CSendFaxDlg(CWnd* parent)
    : CDialog((transfer::registerTransferResources(), IDD), parent) {}

// showIconFrame is handed m_icon by address on each icon tick; the handle left at the end is
// released here.
CSendFaxDlg::~CSendFaxDlg() {
    if (m_icon)
        ::DestroyIcon(m_icon);
}

bool CSendFaxDlg::claimSender() {
    std::lock_guard<std::mutex> guard(g_runningLock);
    if (!g_claimed) {
        g_claimed = true;
        return true;
    }
    // Posted, not sent, so the lock is not held while another thread works. OnDestroy clears
    // g_running under the same lock, so the handle is not one whose window has already gone
    // through it.
    if (g_running)
        ::PostMessageA(g_running, WM_RELOADOUTBOX, 0, 0);
    return false;
}

void CSendFaxDlg::releaseUnshown() {
    std::lock_guard<std::mutex> guard(g_runningLock);
    // Once the window was up, OnDestroy has given the turn back and another sender may hold it by
    // now; clearing the flag then would let a third one in beside it.
    if (!m_shown)
        g_claimed = false;
}

void CSendFaxDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SEND_PROGRESS, m_progress);
    DDX_Text(dx, IDC_SEND_LINE, m_strLine);
    DDX_Text(dx, IDC_SEND_STATUS, m_strStatus);
    DDX_Text(dx, IDC_SEND_FILE, m_strFile);
}

BOOL CSendFaxDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The window handle serves twice: as the invokeid by which our events are recognised, and as
    // the window postCopy posts to. It must be set before the listener is added.
    m_invokeId = reinterpret_cast<intptr_t>(m_hWnd);
    {
        // From here on OnDestroy is responsible for the turn, and m_shown tells releaseUnshown to
        // keep off.
        std::lock_guard<std::mutex> guard(g_runningLock);
        g_running = m_hWnd;
        m_shown = true;
    }
    char account[256] = {};
    if (!theApp.getCurAccountPath(account))
        return TRUE;  // open without listener or timers until cancelled
    if (!ReadAccount(account)) {
        Notice("提交传真件失败,请填您的帐户和密码!");
        End();
        return FALSE;
    }
    m_netIds = session::machineNetFaxFlag();
    DrawProgressLine();
    m_strStatus = "";
    m_strFile = "";
    m_progress.SetRange(1, 100);
    m_progress.SetStep(1);
    UpdateData(FALSE);
    // Registered before the uploads start, so no early confirmation is missed. Events arriving
    // meanwhile are only posted and wait until this method has returned to the message loop.
    AgentHelp::getInstance()->addEventListener(this);
    SetTimer(kIdleTimer, 500);
    SetTimer(kIconTimer, 100);
    m_iconIndex = 1;
    // Ending the dialog here is allowed: EndDialog called during initialisation makes DoModal
    // return without running the dialog.
    if (!UploadAttachFiles())
        Fail();
    DrawProgressLine();
    return TRUE;
}

// Fills the sender's fields from the account record. An empty FaxUser is the only reason for
// false; an empty password is accepted here.
bool CSendFaxDlg::ReadAccount(const std::string& path) {
    CAccountHelp* store = CAccountHelp::getInstance();
    const char* p = path.c_str();
    store->readAttrString(p, "FromName", m_fromName);
    store->readAttrString(p, "FromFaxNum", m_fromFaxNum);
    m_toNameFlag = store->getIntAttr(p, "IsToName");
    m_toNumFlag = store->getIntAttr(p, "IsToFaxNum");
    m_headFlag = store->getIntAttr(p, "IsUse");
    std::string text;
    // FromName is read a second time because m_fromInfo holds a version limited to 4095 bytes,
    // while m_fromName keeps the whole text.
    store->readAttrString(p, "FromName", text);
    m_fromInfo = text.substr(0, vplat::gbkSafeCut(text, 4095));
    store->readAttrString(p, "TagContent", text);
    m_tagContent = text.substr(0, vplat::gbkSafeCut(text, 4095));
    m_tag = store->getIntAttr(p, "Tag");
    m_outboxTotal = store->getFaxCount(p, "outbox");
    cpLog(LOG_DEBUG, "Send Fax Num=[%d]", m_outboxTotal);
    store->readAttrString(p, "Name", m_accountName);
    cpLog(LOG_DEBUG, "accountName=<%s>", m_accountName.c_str());
    store->readAttrString(p, "FaxUser", m_faxUser);
    if (m_faxUser.empty())
        return false;
    std::string encoded;
    store->readAttrString(p, "FaxPassword", encoded);
    // Bounded: a longer secret is cut, never written past the buffer.
    char password[kPasswordBytes] = {};
    // The decoder gets 255 of the 256 zeroed bytes, so a terminator remains even for the longest
    // result. The password ends at the first zero byte.
    Base64Decode(encoded.c_str(), encoded.size(), password, sizeof password - 1);
    m_password.assign(password, ::strnlen(password, sizeof password - 1));
    std::memset(password, 0, sizeof password);
    return true;
}

void CSendFaxDlg::OnCancel() {}  // the Escape key does not end a send

void CSendFaxDlg::OnClose() {}  // nor does the close box

// End calls EndDialog directly, so the empty OnCancel above does not stand in the way of this
// button.
void CSendFaxDlg::OnCancelSend() {
    RemoveQueuedUploads();
    End();
}

void CSendFaxDlg::OnDestroy() {
    // Before the window goes: no event reaches a dialog that is gone.
    AgentHelp::getInstance()->removeEventListener(this);
    {
        std::lock_guard<std::mutex> guard(g_runningLock);
        // The turn is given back only by the window that is registered as running.
        if (g_running == m_hWnd) {
            g_running = nullptr;
            g_claimed = false;
        }
    }
    CDialog::OnDestroy();
}

void CSendFaxDlg::OnTimer(UINT_PTR id) {
    if (id != kIconTimer)
        return;
    // Frames run from 1 to 32: after frame 32 the index is 33, and the next tick starts again at
    // 1.
    if (m_iconIndex > 32)
        m_iconIndex = 1;
    transfer::showIconFrame(m_hWnd, IDC_SEND_ICON, "sendicon", m_iconIndex++, &m_icon);
}

// Refreshes the total only; m_begun and the fax in progress are untouched. Returns 0 when there is
// no current account path.
LRESULT CSendFaxDlg::OnReloadOutbox(WPARAM, LPARAM) {
    char account[256] = {};
    if (!theApp.getCurAccountPath(account))
        return 0;
    m_outboxTotal = CAccountHelp::getInstance()->getFaxCount(account, "outbox");
    DrawProgressLine();
    return 1;
}

// --- the link's thread ---

namespace {

// Ownership of the copy passes to OnLinkEvent with the message; if posting fails nobody will
// receive it, so it is deleted here. A null event, as for a disconnect, travels as an empty one.
int postCopy(intptr_t window, WPARAM kind, MCP::Event* event) {
    auto* copy = new MCP::Event;
    if (event)
        event->copyTo(copy);
    if (!::PostMessageA(reinterpret_cast<HWND>(window), WM_SENDFAXLINK, kind,
                        reinterpret_cast<LPARAM>(copy)))
        delete copy;
    return 1;
}

}  // namespace

int CSendFaxDlg::onDisconnect() {
    return postCopy(m_invokeId, kDisconnect, nullptr);
}

int CSendFaxDlg::onReceive(MCP::Event* event) {
    cpLog(LOG_DEBUG, "SendFax onReceive , event=<%s>", event->getString("event"));
    // The link reports to its listeners whatever the request, so events with another invokeid are
    // passed over here without a copy.
    if (event->getLong("invokeid") != m_invokeId)
        return 1;
    return postCopy(m_invokeId, kReceive, event);
}

int CSendFaxDlg::onProcess(MCP::Event* event) {
    cpLog(LOG_DEBUG, "SendFax onProcess , event=<%s> offset=<%d> of length=<%d>",
          event->getString("event"), event->getInt("offset"), event->getInt("length"));
    cpLog(LOG_DEBUG, "invokeid=<%ld> hwnd=<%ld>", event->getLong("invokeid"),
          static_cast<long>(m_invokeId));
    if (event->getLong("invokeid") != m_invokeId)
        return 1;
    return postCopy(m_invokeId, kProcess, event);
}

// --- the dialog's thread ---

LRESULT CSendFaxDlg::OnLinkEvent(WPARAM kind, LPARAM lParam) {
    // Takes ownership before the m_ending test, so a dropped event is freed too.
    std::unique_ptr<MCP::Event> event(reinterpret_cast<MCP::Event*>(lParam));
    if (m_ending)
        return 0;
    if (kind == kReceive)
        HandleReceive(*event);
    else if (kind == kProcess)
        HandleProcess(*event);
    else if (kind == kDisconnect)
        HandleDisconnect();
    return 0;
}

void CSendFaxDlg::HandleProcess(MCP::Event& event) {
    if (!vplat::gbkEqualsNoCase(event.getString("event"), "upload-process"))
        return;
    m_strFile = transfer::bareFileName(event.getString("filename")).c_str();
    const int pos = transfer::uploadPercent(event.getLong("offset"), event.getLong("length"));
    // A negative result means the length is 0 and no share can be computed; the bar then keeps its
    // position while the file name is still updated.
    if (pos >= 0) {
        cpLog(LOG_DEBUG, "Pos=<%d>", pos);
        m_progress.SetPos(pos);
    }
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CSendFaxDlg::HandleReceive(MCP::Event& event) {
    const std::string name = event.getString("event");
    if (vplat::gbkEqualsNoCase(name, "upload-success")) {
        // True when uploads were still open before this event. With ids {7, 9}, the confirmation
        // of 7 leaves one open, and that of 9 completes the set and sends. A repeated confirmation
        // finds everything done beforehand and sends nothing.
        const bool lastOne = !AllUploadsDone();
        clearAttachFileListTask(event.getInt("taskid"));
        // Only the confirmation that completes the fax sends it.
        if (lastOne && AllUploadsDone() && !m_commandSent && !SendFirstFax())
            Fail();
    } else if (vplat::gbkEqualsNoCase(name, "sendfax")) {
        OnSendFaxAnswer(event);
    } else if (vplat::gbkEqualsNoCase(name, "upload-failed")) {
        RemoveQueuedUploads();
        Fail();
    }
}

void CSendFaxDlg::HandleDisconnect() {
    RemoveQueuedUploads();
    Notice("服务器或是代理服务器出现异常，或是网络出现异常！");
    End();
}

void CSendFaxDlg::DrawProgressLine() {
    // Shows the fax begun out of the outbox total; snprintf cuts an overlong account name to the
    // buffer.
    char text[512];
    std::snprintf(text, sizeof text, "%s    第 %d 共 %d 封", m_accountName.c_str(), m_begun,
                  m_outboxTotal);
    m_strLine = text;
    UpdateData(FALSE);
}

void CSendFaxDlg::SetStatus(const char* text) {
    m_strStatus = text;
    UpdateData(FALSE);
}

void CSendFaxDlg::Notice(const char* text) {
    transfer::postNotice(text);
}

void CSendFaxDlg::Fail() {
    Notice("传真件提交失败！");
    End();
}

// May be called more than once, as when a failure follows a cancel; only the first call stops the
// timers and ends the dialog.
void CSendFaxDlg::End() {
    if (m_ending)
        return;
    m_ending = true;
    KillTimer(kIdleTimer);
    KillTimer(kIconTimer);
    EndDialog(IDCANCEL);
}
