/*
 * Receives waiting faxes one after another while showing progress. The dialog registers with the
 * link, asks for the list of faxes and then queries each in turn; a send result is filed at once,
 * while a fax with files is queued in m_pending for the download steps. Link callbacks run on
 * another thread, so they only copy the event and post it, and all state changes happen in
 * OnLinkEvent and the timers. A confirmed update leads to the next query, and every way out passes
 * through End.
 */
#include "client/mailbox/transfer/RcvFaxDlg.h"

#include <cstdio>

#include "client/mailbox/store/FaxTask.h"
#include "client/mailbox/transfer/SendFaxText.h"
#include "client/mailbox/transfer/TransferNotice.h"
#include "client/mailbox/transfer/TransferResources.h"
#include "client/resources/FrameIds.h"
#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/session/DownloadFiles.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/win32/Gbk.h"

namespace {

// The link's events, copied and posted to the dialog's thread.
constexpr UINT WM_RCVFAXLINK = WM_APP + 0x122;
enum LinkEventKind : WPARAM { kReceive = 1, kProcess = 2, kDisconnect = 3 };

// The heap copy travels with the message and OnLinkEvent frees it; if posting fails, for instance
// because the window is gone, it is freed here. A null event still sends an empty copy.
int postCopy(intptr_t window, WPARAM kind, MCP::Event* event) {
    auto* copy = new MCP::Event;
    if (event)
        event->copyTo(copy);
    if (!::PostMessageA(reinterpret_cast<HWND>(window), WM_RCVFAXLINK, kind,
                        reinterpret_cast<LPARAM>(copy)))
        delete copy;
    return 1;
}

bool isChinese() {
    char lang[16] = {};
    ::LoadStringA(nullptr, IDS_LANGUAGE, lang, sizeof lang);
    return vplat::gbkEqualsNoCase(lang, "cn");
}

}  // namespace

IMPLEMENT_DYNAMIC(CRcvFaxDlg, CDialog)

BEGIN_MESSAGE_MAP(CRcvFaxDlg, CDialog)
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_MESSAGE(WM_RCVFAXLINK, OnLinkEvent)
END_MESSAGE_MAP()

CRcvFaxDlg::CRcvFaxDlg(CWnd* parent)
    : CDialog((transfer::registerTransferResources(), IDD), parent) {}

CRcvFaxDlg::~CRcvFaxDlg() {
    // Frees the last animation frame, which showIconFrame left in m_icon.
    if (m_icon)
        ::DestroyIcon(m_icon);
}

void CRcvFaxDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_RCV_PROGRESS, m_progress);
    DDX_Text(dx, IDC_RCV_LINE, m_strLine);
    DDX_Text(dx, IDC_RCV_STATUS, m_strStatus);
}

BOOL CRcvFaxDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The window handle doubles as the invoke id that answers are matched against and as the
    // target for posted events, so it must be set before the listener is added.
    m_invokeId = reinterpret_cast<intptr_t>(m_hWnd);
    // Registered before the list is requested, so that a quick answer is not missed.
    AgentHelp::getInstance()->addEventListener(this);
    PrepareFolders();
    CAccountHelp::getInstance()->readAttrString(
        CAccountHelp::getInstance()->getDefaultAccountPath(), "FaxUser", m_faxUser);
    m_progress.SetRange(1, 100);
    m_progress.SetStep(1);
    // The text is redrawn four times a second, the icon changes ten times and the download step
    // runs twenty times. The timers start before the query, so a failure there can stop them
    // through End.
    SetTimer(kLineTimer, 250);
    SetTimer(kIconTimer, 100);
    SetTimer(kDownloadTimer, 50);
    m_iconIndex = 0;
    if (!SendQueryFaxList())
        Fail();
    return TRUE;
}

// Takes the waiting receive task, which is freed on return, and makes sure the account's folders
// exist on disk before files arrive. Without a task nothing is prepared.
void CRcvFaxDlg::PrepareFolders() {
    std::unique_ptr<CFaxRcvTask> task(popRcvTask(theApp));
    if (!task)
        return;
    CAccountHelp* store = CAccountHelp::getInstance();
    std::string account = task->m_accountPath;
    // A task that names no account uses the default one.
    if (account.empty())
        store->getDefaultAccountPath(account);
    for (const char* type : {"inbox", "faxbox", "failedbox", "deposebox"}) {
        const std::string folder = store->getFolderPath(account.c_str(), type);
        // A folder type the account does not have gives an empty path and is skipped.
        if (!folder.empty())
            session::ensureFolder(store->getAbsoluteDirectory(account.c_str()) + std::string("\\") +
                                  store->getAttr(folder.c_str(), "Directory"));
    }
}

void CRcvFaxDlg::OnCancel() {
    End();
}

// Unlike OnCancel, closing the window also announces an account change and asks for a list refresh
// before ending.
void CRcvFaxDlg::OnClose() {
    theApp.notifyAccountChanged();
    theApp.postRefreshListView();
    End();
}

void CRcvFaxDlg::OnDestroy() {
    // Pairs with the registration in OnInitDialog, and comes before the base class handles the
    // destruction.
    AgentHelp::getInstance()->removeEventListener(this);
    CDialog::OnDestroy();
}

void CRcvFaxDlg::OnTimer(UINT_PTR id) {
    if (id == kLineTimer) {
        DrawProgressLine();
    } else if (id == kIconTimer) {
        // Frame 0 is shown once at the start; after frame 32 the index has reached 33 and goes
        // back to 1, so the loop repeats frames 1 to 32.
        if (m_iconIndex > 32)
            m_iconIndex = 1;
        transfer::showIconFrame(m_hWnd, IDC_RCV_ICON, "rcvicon", m_iconIndex++, &m_icon);
    } else if (id == kDownloadTimer) {
        RunDownloadStep();
    }
}

void CRcvFaxDlg::DrawProgressLine() {
    char text[256];
    const bool chinese = isChinese();
    // A count of -1 selects the searching text until OnFaxList stores the real one. m_nextIndex
    // was already raised when the query was sent, so the first of three faxes shows as 1 of 3.
    if (m_count == -1) {
        m_strLine = chinese ? "正在查询... ..." : "Search... ...";
    } else if (chinese) {
        std::snprintf(text, sizeof text, "正在接收... ...\t\t\t第 %d 共 %d 封", m_nextIndex,
                      m_count);
        m_strLine = text;
        std::snprintf(text, sizeof text, "正在接收... ...第 %d 封", m_nextIndex);
        m_strStatus = text;
    } else {
        std::snprintf(text, sizeof text, "Receiving... ...\t\t%d/%d", m_nextIndex, m_count);
        m_strLine = text;
    }
    UpdateData(FALSE);
}

// --- the link's thread ---

int CRcvFaxDlg::onDisconnect() {
    return postCopy(m_invokeId, kDisconnect, nullptr);
}

int CRcvFaxDlg::onReceive(MCP::Event* event) {
    cpLog(LOG_DEBUG, "CRcvFaxDlg::onReceive()");
    // Events with another invoke id belong to other requests and are dropped before a copy is
    // made. A disconnect carries no id and is always posted.
    if (event->getLong("invokeid") != m_invokeId) {
        cpLog(LOG_DEBUG, "invokeid invalidate");
        return 1;
    }
    return postCopy(m_invokeId, kReceive, event);
}

int CRcvFaxDlg::onProcess(MCP::Event* event) {
    if (event->getLong("invokeid") != m_invokeId)
        return 1;
    return postCopy(m_invokeId, kProcess, event);
}

// --- the dialog's thread ---

LRESULT CRcvFaxDlg::OnLinkEvent(WPARAM kind, LPARAM lParam) {
    // Takes over the copy made by postCopy, so it is freed on every path, also when the dialog is
    // already ending and ignores the event.
    std::unique_ptr<MCP::Event> event(reinterpret_cast<MCP::Event*>(lParam));
    if (m_ending)
        return 0;
    if (kind == kReceive) {
        HandleReceive(*event);
    } else if (kind == kProcess) {
        HandleProcess(*event);
    } else if (kind == kDisconnect) {
        Fail();
    }
    return 0;
}

void CRcvFaxDlg::HandleProcess(MCP::Event& event) {
    if (!vplat::gbkEqualsNoCase(event.getString("event"), "download-process"))
        return;
    m_strStatus = transfer::bareFileName(event.getString("filename")).c_str();
    const int pos = transfer::uploadPercent(event.getLong("offset"), event.getLong("length"));
    // A negative percentage leaves the bar where it was; the file name is updated either way.
    if (pos >= 0) {
        cpLog(LOG_DEBUG, "download Pos=<%d>", pos);
        cpLog(LOG_DEBUG, "Pos=<%d>", pos);
        m_progress.SetPos(pos);
    }
    UpdateData(FALSE);
    Invalidate(FALSE);
}

void CRcvFaxDlg::HandleReceive(MCP::Event& event) {
    const std::string name = event.getString("event");
    if (vplat::gbkEqualsNoCase(name, "queryfaxlist")) {
        OnFaxList(event);
        return;
    }
    if (vplat::gbkEqualsNoCase(name, "updatefax")) {
        OnUpdateFax(event);
        return;
    }
    if (vplat::gbkEqualsNoCase(name, "queryfax"))
        OnQueryFax(event);
    else if (vplat::gbkEqualsNoCase(name, "download-success"))
        OnDownloadDone(event, true);
    else if (vplat::gbkEqualsNoCase(name, "download-failed"))
        OnDownloadDone(event, false);
    else
        return;
    // What the timer's next step would do for an entry this made ready is
    // done now: a fax does not wait for the tick twice per file.
    RunDownloadStep();
}

void CRcvFaxDlg::OnFaxList(MCP::Event& event) {
    const std::string result = event.getString("result");
    if (vplat::gbkEqualsNoCase(result, "failed")) {
        Fail();
        return;
    }
    // A result that is neither failed nor success is ignored, and the dialog goes on waiting.
    if (!vplat::gbkEqualsNoCase(result, "success"))
        return;
    cpLog(LOG_DEBUG, "queryfaxlist , return success , faxcount=<%d>", event.getInt("count"));
    m_nextIndex = 0;
    m_count = event.getInt("count");
    if (m_count <= 0) {
        transfer::postNotice("您没有新的传真件！");
        End();
        return;
    }
    // Keeps its own copy of the list, because the received event is freed when OnLinkEvent
    // returns.
    m_faxList = std::make_unique<MCP::Event>();
    event.copyTo(m_faxList.get());
    QueryNextOrEnd();
}

void CRcvFaxDlg::OnQueryFax(MCP::Event& event) {
    const std::string result = event.getString("result");
    // A missing result counts as success here; any other text ends the dialog without the failure
    // notice.
    if (!result.empty() && !vplat::gbkEqualsNoCase(result, "success")) {
        End();
        return;
    }
    const int type = event.getInt("faxtype");
    if (type == 20) {
        // A send result: no files to fetch.
        CAccountHelp::Filing outcome = CAccountHelp::Filing::Failed;
        CAccountHelp::getInstance()->addInBox(&event, &outcome);
        if (outcome == CAccountHelp::Filing::Failed) {
            cpLog(LOG_ERR, "send result <%s> could not be filed", event.getString("faxid"));
            // A result that could not be filed is not confirmed to the server, and the next fax is
            // queried directly. A filed one waits for the answer to its update, and OnUpdateFax
            // then moves on.
            QueryNextOrEnd();
        } else if (!SendUpdateFax(event)) {
            Fail();
        }
    } else if (type == 30 || type == 40 || type == 50) {
        auto entry = std::make_unique<MCP::Event>();
        event.copyTo(entry.get());
        // The queued entry carries its own progress: it begins idle at attachment 0, and the
        // download steps work from there.
        entry->updateInt("currentstate", Idle);
        entry->updateInt("currentattachfile", 0);
        m_pending.push_back(std::move(entry));
    }
}

void CRcvFaxDlg::OnUpdateFax(MCP::Event& event) {
    if (!vplat::gbkEqualsNoCase(event.getString("result"), "success")) {
        Fail();
        return;
    }
    QueryNextOrEnd();
}

// The index is raised as the query goes out, so with two faxes the calls ask for 0 and 1, and the
// third call finds 2 and ends with the notice.
void CRcvFaxDlg::QueryNextOrEnd() {
    if (m_nextIndex >= m_count) {
        transfer::postNotice("您有传真件，请阅览！");
        End();
        return;
    }
    if (!SendQueryFax(m_nextIndex++))
        Fail();
}

void CRcvFaxDlg::Fail() {
    transfer::postNotice("接收传真件失败！");
    End();
}

// Several events can lead here, such as a disconnect after a cancel, and only the first has an
// effect. Setting the flag first also makes OnLinkEvent drop events still in the queue. The dialog
// result is IDCANCEL even after a complete run, so it does not tell success from failure.
void CRcvFaxDlg::End() {
    if (m_ending)
        return;
    m_ending = true;
    KillTimer(kLineTimer);
    KillTimer(kIconTimer);
    KillTimer(kDownloadTimer);
    EndDialog(IDCANCEL);
}
