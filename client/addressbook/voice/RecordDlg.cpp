/*
 * Drives a modal dialog that records or picks a WAV file, plays it through m_pipe, uploads it and
 * then sends the server a "validatefaxprompt" command. OnUpload keeps the task id it is given; the
 * upload's answer with that id either triggers the command or allows another try. Answers enter
 * through onReceive, wait in m_answers and are worked off by OnAnswer, which leaves the controls
 * and m_taskId to the window thread. The invoke id ties it together: it goes out with the
 * requests, filters the answers and is turned back into the window handle for the post.
 */
#include "client/addressbook/voice/RecordDlg.h"

#include <string_view>

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/Help.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/settings/AccountFaxInfoPage.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Event.h"
#include "foundation/core/Log.h"
#include "foundation/link/AgentHelp.h"
#include "platform/mfc/CommonDialogs.h"
#include "platform/win32/FileSystem.h"
#include "platform/win32/Gbk.h"
#include "platform/win32/Paths.h"

namespace {

// The window thread takes the queued answers.
constexpr UINT kAnswerPosted = WM_APP + 0x163;

// An empty path or one whose attributes cannot be read counts as missing; a folder would pass.
bool fileExists(const CString& path) {
    return !path.IsEmpty() && ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// A fax user that would lead the copy's name out of the chosen folder.
bool leavesFolder(std::string_view user) {
    return user.find_first_of("/\\") != std::string_view::npos ||
           user.find("..") != std::string_view::npos;
}

}  // namespace

IMPLEMENT_DYNAMIC(CRecordDlg, CDialog)

BEGIN_MESSAGE_MAP(CRecordDlg, CDialog)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_REC_RECORD, OnRecord)
ON_BN_CLICKED(IDC_REC_STOP, OnStop)
ON_BN_CLICKED(IDC_REC_LISTEN, OnListen)
ON_BN_CLICKED(IDC_REC_CHOOSE, OnChoose)
ON_BN_CLICKED(IDC_REC_UPLOAD, OnUpload)
ON_MESSAGE(WM_REPLYOK, OnReplyOk)
ON_MESSAGE(kAnswerPosted, OnAnswer)
END_MESSAGE_MAP()

CRecordDlg::CRecordDlg(CWnd* parent) : CDialog(IDD, parent) {}

CRecordDlg::~CRecordDlg() = default;

// The lambda captures nothing and builds a new dialog for each call, so no state is carried from
// one opening to the next.
void CRecordDlg::installAsPromptRecorder() {
    CAccountFaxInfoPage::setPromptRecorder([] {
        CRecordDlg dialog;
        dialog.DoModal();
    });
}

void CRecordDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_REC_PATH, m_editPath);
    DDX_Control(dx, IDC_REC_CHOOSE, m_btnChoose);
    DDX_Control(dx, IDC_REC_RECORD, m_btnRecord);
    DDX_Control(dx, IDC_REC_STOP, m_btnStop);
    DDX_Control(dx, IDC_REC_LISTEN, m_btnListen);
    DDX_Control(dx, IDC_REC_UPLOAD, m_btnUpload);
    DDX_Control(dx, IDC_REC_LINES, m_listLines);
    // Moves the path between the edit field and m_strPath: UpdateData(TRUE) reads the field,
    // UpdateData(FALSE) writes it.
    DDX_Text(dx, IDC_REC_PATH, m_strPath);
}

BOOL CRecordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_btnListen.EnableWindow(TRUE);
    m_btnStop.EnableWindow(TRUE);
    m_btnUpload.EnableWindow(TRUE);
    // Zero or less means that no upload is pending.
    m_taskId = -1;
    m_uploadName.clear();
    m_faxUser.clear();
    char account[256] = {};
    // Without a current account there is no fax user to look up, so the dialog ends before it is
    // shown.
    if (!theApp.getCurAccountPath(account)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetDlgItemText(IDC_REC_HELP, CHelp::getInstance()->getText("help/faxcolorring").c_str());
    m_faxUser = CAccountHelp::getInstance()->getAttr(account, "FaxUser");
    m_invokeId = settings::invokeIdOf(m_hWnd);
    // Registered last, once m_invokeId is set, because onReceive compares against it from the
    // link's thread as soon as events arrive.
    AgentHelp::getInstance()->addEventListener(this);
    return TRUE;
}

void CRecordDlg::OnDestroy() {
    // Before the window goes, so that no answer is queued for a closed dialog.
    AgentHelp::getInstance()->removeEventListener(this);
    m_pipe.StopRecordingFile();
    m_pipe.StopPlayingFile();
    CDialog::OnDestroy();
}

// Idle is the state in which nothing is being recorded. A pending upload still holds the upload
// button back: if recording stops while task 7 is out, Listen and Record come back but Upload
// stays disabled.
void CRecordDlg::enableRecording(BOOL idle) {
    m_btnListen.EnableWindow(idle);
    m_btnRecord.EnableWindow(idle);
    m_btnUpload.EnableWindow(idle && m_taskId <= 0);
    m_btnStop.EnableWindow(!idle);
}

void CRecordDlg::OnRecord() {
    // Fetches what the user typed; m_strPath is otherwise only as fresh as the last exchange.
    UpdateData(TRUE);
    if (m_strPath.IsEmpty() || !m_pipe.StartRecordingFile(vplat::osPath(m_strPath.str())))
        return;
    enableRecording(FALSE);
}

// The pipe closes whatever file it holds, so pressing this during playback also leaves the player
// without data.
void CRecordDlg::OnStop() {
    m_pipe.StopRecordingFile();
    enableRecording(TRUE);
}

void CRecordDlg::OnListen() {
    UpdateData(TRUE);
    if (!m_strPath.IsEmpty())
        m_pipe.StartPlayingFile(vplat::osPath(m_strPath.str()));
}

// Works on a copy named after the fax user and leaves the chosen file as it was. For voice.wav and
// user 8001 the copy is voice.wav.8001 in the same folder; the edit field gets its full path, and
// m_uploadName only the bare name that is later sent to the server.
void CRecordDlg::OnChoose() {
    CFileDialog chooser(TRUE, "Wav", "*.Wav", OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                        "Wav Files(*.Wav)|*.Wav|", this);
    if (chooser.DoModal() != IDOK)
        return;
    // Checked before the name is built, since the user name becomes part of a path on disk.
    if (leavesFolder(m_faxUser)) {
        addLine("传真用户名含有路径字符，未复制文件！");
        return;
    }
    const std::string suffix = "." + m_faxUser;
    const std::string copy = chooser.GetPathName().str() + suffix;
    // FALSE lets the copy replace one left by an earlier choice of the same file.
    if (!::CopyFileA(chooser.GetPathName(), copy.c_str(), FALSE)) {
        cpLog(LOG_ERR, "copy of the voice file to <%s> failed", copy.c_str());
        return;
    }
    m_strPath = copy.c_str();
    UpdateData(FALSE);
    m_uploadName = chooser.GetFileName().str() + suffix;
}

void CRecordDlg::OnUpload() {
    UpdateData(TRUE);
    cpLog(LOG_NOTICE, "Upload File=<%s>", m_strPath.str().c_str());
    if (!fileExists(m_strPath))
        return;
    const int taskId = AgentHelp::getInstance()->upLoadFile(m_invokeId, m_strPath);
    if (taskId > 0) {
        // Answers are handled only when their posted message is processed, so one queued by the
        // link's thread before this assignment is still compared with the new id.
        m_taskId = taskId;
        m_btnUpload.EnableWindow(FALSE);
        addLine("正在上传... ...");
    } else {
        addLine("Upload Failed!");
    }
}

// The parameters collect in the shared AgentHelp object, so they are reset first to keep those of
// an earlier command out. The invokeid is the one onReceive filters by.
void CRecordDlg::SendValidateFaxPrompt() {
    AgentHelp* help = AgentHelp::getInstance();
    help->resetParams();
    help->setParam("command", "validatefaxprompt");
    help->setParam("faxuser", m_faxUser.c_str());
    help->setParam("filename", m_uploadName.c_str());
    help->setIntParam("invokeid", m_invokeId);
    help->invoke();
}

int CRecordDlg::onReceive(MCP::Event* event) {
    // Listeners also see events meant for others; those with another invoke id are passed over.
    if (event->getLong("invokeid") != m_invokeId)
        return 1;
    // The strings are copied here, so the queue does not depend on the event after this call
    // returns.
    Answer answer{event->getString("event"), event->getString("result"), event->getInt("taskid")};
    {
        std::lock_guard<std::mutex> guard(m_answersLock);
        m_answers.push_back(std::move(answer));
    }
    ::PostMessageA(reinterpret_cast<HWND>(static_cast<intptr_t>(m_invokeId.load())), kAnswerPosted,
                   0, 0);
    return 1;
}

int CRecordDlg::onProcess(MCP::Event* event) {
    cpLog(LOG_DEBUG, "SendFax onProcess , event=<%s> offset=<%d> of length=<%d>",
          event->getString("event"), event->getInt("offset"), event->getInt("length"));
    return 1;
}

LRESULT CRecordDlg::OnReplyOk(WPARAM, LPARAM) {
    return 1;
}

// Empties the whole queue on one message. If two answers are queued before the first post is
// processed, that post handles both and the second finds the queue empty.
LRESULT CRecordDlg::OnAnswer(WPARAM, LPARAM) {
    for (;;) {
        Answer answer;
        {
            std::lock_guard<std::mutex> guard(m_answersLock);
            if (m_answers.empty())
                return 0;
            answer = std::move(m_answers.front());
            m_answers.pop_front();
        }
        // Called with the lock released, so the link's thread can queue further answers while the
        // controls are updated and the next command is sent.
        handle(answer);
    }
}

// Upload events count only when they carry the pending task id, so a late one from an earlier
// upload changes nothing. The "validatefaxprompt" answer is not tied to a task, because the id was
// already cleared when the upload succeeded.
void CRecordDlg::handle(const Answer& answer) {
    const bool ours = m_taskId > 0 && answer.taskId == m_taskId;
    if (vplat::gbkEqualsNoCase(answer.event, "upload-success") && ours) {
        // Cleared before the follow-up command, so a repeated success event no longer matches and
        // the command is not sent twice.
        m_taskId = -1;
        addLine("上传成功！，正在设置... ...");
        SendValidateFaxPrompt();
    } else if (vplat::gbkEqualsNoCase(answer.event, "upload-failed") && ours) {
        m_taskId = -1;
        // During a recording the button stays off; enableRecording(TRUE) brings it back when the
        // recording stops.
        m_btnUpload.EnableWindow(!m_pipe.IsRecording());
        addLine("Upload Failed!");
    } else if (vplat::gbkEqualsNoCase(answer.event, "validatefaxprompt")) {
        m_btnUpload.EnableWindow(!m_pipe.IsRecording());
        addLine(vplat::gbkEqualsNoCase(answer.result, "success") ? "设置成功！" : "设置失败！");
    }
}

void CRecordDlg::addLine(const char* text) {
    m_listLines.AddString(text);
}

namespace {

// The program links this library whole, so the settings page finds the
// dialog without the shell knowing the voice part.
[[maybe_unused]] const bool g_installed = (CRecordDlg::installAsPromptRecorder(), true);

}  // namespace
