/*
 * Shows the forwarding numbers and turns each Add or Delete into a complete replacement list.
 * OnAdd and OnDelete read the list box, change a copy and hand it to m_wait; onReceive passes the
 * answer to m_wait on the link thread, and OnTimer picks up the outcome and calls Report. Only a
 * successful Report changes the box, m_strConfirmedList and the copy in theApp, so after a failure
 * they still agree. The page listens to the link from OnInitDialog until OnDestroy.
 */
#include "client/shell/settings/FaxTransferPage2.h"

#include "client/shell/Drelo1App.h"
#include "client/shell/Help.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/link/AgentHelp.h"
#include "platform/gdi/GdiColour.h"

IMPLEMENT_DYNCREATE(CFaxTransferPage2, CXTResizePropertyPage)

BEGIN_MESSAGE_MAP(CFaxTransferPage2, CXTResizePropertyPage)
ON_BN_CLICKED(IDC_FWD_ADD, OnAdd)
ON_BN_CLICKED(IDC_FWD_DELETE, OnDelete)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kHelpColour = RGB(255, 0, 0);
constexpr const char* kType = "faxtransfer";

// True for an empty string as well, which is what lets IsValidNumber accept nothing after the
// hyphen.
bool digitsOnly(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

CFaxTransferPage2::CFaxTransferPage2() : CXTResizePropertyPage(IDD) {}

CFaxTransferPage2::~CFaxTransferPage2() = default;

void CFaxTransferPage2::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FWD_HELP, m_stcHelp);
    DDX_Control(dx, IDC_FWD_NUMBER, m_editNumber);
    DDX_Control(dx, IDC_FWD_DELETE, m_btnDelete);
    DDX_Control(dx, IDC_FWD_ADD, m_btnAdd);
    DDX_Control(dx, IDC_FWD_LIST, m_lstNumbers);
    DDX_Text(dx, IDC_FWD_NUMBER, m_strNumber);
    // Gives -1 when no item is selected. The value is only as fresh as the last UpdateData(TRUE),
    // so OnDelete reads it again before using it.
    DDX_LBIndex(dx, IDC_FWD_LIST, m_nSelection);
    DDX_Text(dx, IDC_FWD_LABEL, m_strLabel);
    DDX_Text(dx, IDC_FWD_HELP, m_strHelp);
}

BOOL CFaxTransferPage2::OnInitDialog() {
    // Attaches the control members through DoDataExchange, so it has to precede the captions and
    // the filling of the list.
    CXTResizePropertyPage::OnInitDialog();
    m_helpBrush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    m_btnAdd.SetWindowText("添加");
    m_btnDelete.SetWindowText("删除");
    m_strConfirmedList = theApp.getFaxTransferList();
    // The list box is filled directly, while the label, help text and number field get their text
    // from UpdateData(FALSE) below.
    ShowEntries(settings::splitList(m_strConfirmedList));
    AgentHelp::getInstance()->addEventListener(this);
    m_strHelp = CHelp::getInstance()->getText("help/faxtransfer").c_str();
    UpdateData(FALSE);
    // The list and the number field widen, the list also grows downwards;
    // the buttons and the help beside them keep to the right edge, so that
    // nothing grows over another control.
    SetResize(IDC_FWD_NUMBER, SZ_TOP_LEFT, SZ_TOP_RIGHT);
    SetResize(IDC_FWD_LIST, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
    SetResize(IDC_FWD_ADD, SZ_TOP_RIGHT, SZ_TOP_RIGHT);
    SetResize(IDC_FWD_DELETE, SZ_TOP_RIGHT, SZ_TOP_RIGHT);
    // Keeps its width and moves with the right edge, growing only in height.
    SetResize(IDC_FWD_HELP, SZ_TOP_RIGHT, SZ_BOTTOM_RIGHT);
    Invalidate();
    return TRUE;
}

void CFaxTransferPage2::OnDestroy() {
    // First, so that the link has no pointer to this listener while the window is being torn down.
    AgentHelp::getInstance()->removeEventListener(this);
    CXTResizePropertyPage::OnDestroy();
}

// Null is treated as empty, and empty text passes, so OnAdd tests for it separately. Accepted text
// holds no comma or bar, so it cannot disturb the joined list or the pair text.
bool CFaxTransferPage2::IsValidNumber(const char* text) {
    const std::string number = text ? text : "";
    const size_t hyphen = number.find('-');
    // A leading hyphen sends the whole text to digitsOnly, which rejects it: "-123" fails.
    if (hyphen == std::string::npos || hyphen == 0)
        return digitsOnly(number);
    // Only the first hyphen separates. "010-123" and "010-" pass, but "010-1-2" fails because the
    // second part, "1-2", still holds a hyphen.
    return digitsOnly(number.substr(0, hyphen)) && digitsOnly(number.substr(hyphen + 1));
}

// Keeps the order of the box, so that a selected index is also the index in the vector.
std::vector<std::string> CFaxTransferPage2::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < m_lstNumbers.GetCount(); ++i) {
        CString text;
        m_lstNumbers.GetText(i, text);
        entries.push_back(text.str());
    }
    return entries;
}

// Clearing the box also drops its selection, which Report therefore reads beforehand.
void CFaxTransferPage2::ShowEntries(const std::vector<std::string>& entries) {
    m_lstNumbers.ResetContent();
    for (const std::string& entry : entries) m_lstNumbers.AddString(entry.c_str());
}

void CFaxTransferPage2::EnableButtons(BOOL enable) {
    m_btnAdd.EnableWindow(enable);
    m_btnDelete.EnableWindow(enable);
}

void CFaxTransferPage2::OnAdd() {
    // isWaiting guards the command itself, in addition to the disabled buttons, so a second one
    // cannot replace the one in progress.
    if (!UpdateData(TRUE) || m_wait.isWaiting())
        return;
    if (m_lstNumbers.GetCount() > kMaxNumbers) {
        AfxMessageBox("传真转发的数量已经超出系统的限制!");
        return;
    }
    if (m_strNumber.IsEmpty()) {
        AfxMessageBox("请输入转发的传真号码!");
        return;
    }
    if (!IsValidNumber(m_strNumber)) {
        AfxMessageBox("无效号码，请重新输入!");
        return;
    }
    std::vector<std::string> entries = Entries();
    entries.push_back(m_strNumber.str());
    const std::string list = settings::joinList(entries);
    // On failure the buttons stay enabled, as no outcome will arrive to enable them later. The
    // typed number stays in its field.
    if (!m_wait.send(m_hWnd, kType, list, kAdd, "FaxTransferPage2")) {
        AfxMessageBox("添加失败！");
        return;
    }
    EnableButtons(FALSE);
}

void CFaxTransferPage2::OnDelete() {
    if (!UpdateData(TRUE) || m_wait.isWaiting())
        return;
    // Covers both no selection, -1, and an index past the end, either of which would make the
    // erase below invalid.
    if (m_nSelection < 0 || m_nSelection >= m_lstNumbers.GetCount())
        return;
    std::vector<std::string> entries = Entries();
    // Works on the copy; the number stays visible until the server has confirmed its removal.
    entries.erase(entries.begin() + m_nSelection);
    const std::string list = settings::joinList(entries);
    if (!m_wait.send(m_hWnd, kType, list, kDelete, "FaxTransferPage2")) {
        AfxMessageBox("删除失败！");
        return;
    }
    EnableButtons(FALSE);
}

// Called on the link thread, so the list and buttons are left for OnTimer to update.
int CFaxTransferPage2::onReceive(MCP::Event* event) {
    m_wait.takeAnswer(m_hWnd, event);
    return 1;
}

void CFaxTransferPage2::OnTimer(UINT_PTR id) {
    // Holds a value only when a command has just been settled. Other ticks change nothing on the
    // page.
    if (std::optional<settings::ServerWait::Result> result = m_wait.onTimer(m_hWnd, id))
        Report(*result);
    Default();
}

// The list shown and kept is exactly the one the server confirmed.
void CFaxTransferPage2::Report(const settings::ServerWait::Result& result) {
    EnableButtons(TRUE);
    if (!result.success) {
        AfxMessageBox("更新配置失败！");
        return;
    }
    // Taken before ShowEntries clears it. After a Delete the selection stays at the same position,
    // or moves to the new last item: with index 2 of three items deleted, min(2, 1) selects index
    // 1. When the last number goes, min(0, -1) gives -1, meaning no selection.
    const int selection = m_lstNumbers.GetCurSel();
    m_strConfirmedList = result.sent;
    theApp.setFaxTransferList(result.sent.c_str());
    ShowEntries(settings::splitList(result.sent));
    if (result.operation == kDelete && selection >= 0)
        m_lstNumbers.SetCurSel(std::min(selection, m_lstNumbers.GetCount() - 1));
}

HBRUSH CFaxTransferPage2::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (wnd && wnd->GetDlgCtrlID() == IDC_FWD_HELP) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kHelpColour);
        // The page keeps ownership of the brush, so the same one can be returned for each paint.
        return m_helpBrush;
    }
    return CXTResizePropertyPage::OnCtlColor(dc, wnd, ctlColor);
}
