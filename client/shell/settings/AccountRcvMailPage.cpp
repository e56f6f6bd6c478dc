/*
 * Shows an account's forwarding addresses, SMS setting and two sound files, and takes the user's
 * changes to them. An address or SMS change is packed into one string and handed to m_wait; the
 * answer comes in through onReceive on the link thread, and OnTimer collects the outcome and
 * passes it to Report. Until Report sees success, the list box, m_strConfirmedList and the copy in
 * theApp keep their old content. Sound changes bypass this path and go straight to the account
 * store through SaveSounds. OnInitDialog registers the page as a listener and OnDestroy takes it
 * off again.
 */
#include "client/shell/settings/AccountRcvMailPage.h"

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/Help.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/link/AgentHelp.h"
#include "platform/gdi/GdiColour.h"
#include "platform/mfc/CommonDialogs.h"

IMPLEMENT_DYNCREATE(CAccountRcvMailPage, CXTResizePropertyPage)

BEGIN_MESSAGE_MAP(CAccountRcvMailPage, CXTResizePropertyPage)
ON_BN_CLICKED(IDC_RPL_ADD, OnAddEmail)
ON_BN_CLICKED(IDC_RPL_DELETE, OnDeleteEmail)
ON_BN_CLICKED(IDC_RPL_RCVSOUND_BROWSE, OnBrowseRcvFaxSound)
ON_BN_CLICKED(IDC_RPL_REPLYSOUND_BROWSE, OnBrowseReplySound)
ON_BN_CLICKED(IDC_RPL_SOUND_CHECK, OnNotifySoundCheck)
ON_BN_CLICKED(IDC_RPL_SET, OnSetSms)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kHelpColour = RGB(255, 0, 0);
constexpr const char* kEmailType = "email";
constexpr const char* kSmsType = "sms";
constexpr const char* kLogSource = "AccountRcvMailPage";

// An empty string counts as blank too, since the search then finds no other character either.
bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

CAccountRcvMailPage::CAccountRcvMailPage() : CXTResizePropertyPage(IDD) {}

CAccountRcvMailPage::~CAccountRcvMailPage() = default;

// UpdateData(TRUE) copies the controls into the bound members and UpdateData(FALSE) writes the
// members back, captions included. Code that sets a bound member must call UpdateData(FALSE) to
// make it visible, which also overwrites typed text that has not been read yet.
void CAccountRcvMailPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_RPL_SET, m_btnSet);
    DDX_Control(dx, IDC_RPL_HELP, m_stcHelp);
    DDX_Control(dx, IDC_RPL_SMS, m_editSms);
    DDX_Control(dx, IDC_RPL_EMAIL, m_editAddress);
    DDX_Control(dx, IDC_RPL_SOUND_CHECK, m_chkSound);
    DDX_Control(dx, IDC_RPL_REPLYSOUND, m_editReplySound);
    DDX_Control(dx, IDC_RPL_RCVSOUND, m_editRcvFaxSound);
    DDX_Control(dx, IDC_RPL_SMS_GROUP, m_grpSms);
    DDX_Control(dx, IDC_RPL_SOUND_GROUP, m_grpSound);
    DDX_Control(dx, IDC_RPL_DELETE, m_btnDelete);
    DDX_Control(dx, IDC_RPL_REPLYSOUND_BROWSE, m_btnBrowseReply);
    DDX_Control(dx, IDC_RPL_RCVSOUND_BROWSE, m_btnBrowseRcvFax);
    DDX_Control(dx, IDC_RPL_ADD, m_btnAdd);
    DDX_Control(dx, IDC_RPL_LIST, m_lstAddresses);
    DDX_Text(dx, IDC_RPL_RCVSOUND, m_strRcvFaxSound);
    DDX_Text(dx, IDC_RPL_REPLYSOUND, m_strReplySound);
    DDX_Text(dx, IDC_RPL_EMAIL, m_strAddress);
    DDX_Text(dx, IDC_RPL_RCVSOUND_LABEL, m_strRcvFaxSoundLabel);
    DDX_Text(dx, IDC_RPL_REPLYSOUND_LABEL, m_strReplySoundLabel);
    DDX_Text(dx, IDC_RPL_EMAIL_LABEL, m_strAddressLabel);
    DDX_Text(dx, IDC_RPL_SMS_LABEL, m_strSmsLabel);
    DDX_Text(dx, IDC_RPL_SMS, m_strSms);
    DDX_Check(dx, IDC_RPL_SOUND_CHECK, m_bSound);
    DDX_Text(dx, IDC_RPL_HELP, m_strHelp);
    DDX_Text(dx, IDC_RPL_POP3_HOST, m_strPop3Host);
    // The member is an int, so text that is not a number makes UpdateData(TRUE) fail, and the
    // handlers that test its result then stop.
    DDX_Text(dx, IDC_RPL_POP3_PORT, m_nPop3Port);
    DDX_Text(dx, IDC_RPL_POP3_USER, m_strPop3User);
    DDX_Text(dx, IDC_RPL_POP3_PASS, m_strPop3Password);
    DDX_Text(dx, IDC_RPL_POP3_EMAIL, m_strPop3EMail);
}

BOOL CAccountRcvMailPage::OnInitDialog() {
    // Must come first: it runs DoDataExchange, which attaches the control members that the
    // SetWindowText and EnableWindow calls below work on.
    CXTResizePropertyPage::OnInitDialog();
    // The page has to keep this brush while its window lives, because OnCtlColor hands it to
    // Windows whenever the help text is painted.
    m_helpBrush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    m_grpSound.SetWindowText("提示音");
    m_btnAdd.SetWindowText("添加");
    m_btnDelete.SetWindowText("删除");
    m_grpSms.SetWindowText("短信通知");
    m_chkSound.SetWindowText("打开语音提示");
    m_btnSet.SetWindowText("设置");

    CAccountHelp* store = CAccountHelp::getInstance();
    m_strRcvFaxSound = store->getRcvFaxNotifyFile();
    m_strReplySound = store->getFaxReplyNotifyFile();
    // The tick has no stored value of its own; it is derived from the received-fax path. With that
    // path empty, the box starts unticked and both path fields start disabled.
    m_bSound = m_strRcvFaxSound.IsEmpty() ? 0 : 1;
    m_editRcvFaxSound.EnableWindow(m_bSound);
    m_editReplySound.EnableWindow(m_bSound);
    // This edition cannot change the SMS setting here. EnableButtons repeats the test, or the
    // first finished command would enable Set again.
    if (settings::editionIs({"ivrelt"})) {
        m_btnSet.EnableWindow(FALSE);
        m_editSms.EnableWindow(FALSE);
    }
    m_strSms = theApp.getSms().c_str();
    m_strConfirmedList = theApp.getEmails();
    ShowEntries(settings::splitList(m_strConfirmedList));
    m_strHelp = CHelp::getInstance()->getText("help/emailtransfer").c_str();
    AgentHelp::getInstance()->addEventListener(this);
    UpdateData(FALSE);
    SetAnchors();
    Invalidate();
    return TRUE;
}

// The address list and field widen with the page and the buttons beside
// them keep to its right edge; the groups below keep their place.
void CAccountRcvMailPage::SetAnchors() {
    SetResize(IDC_RPL_EMAIL, SZ_TOP_LEFT, SZ_TOP_RIGHT);
    SetResize(IDC_RPL_LIST, SZ_TOP_LEFT, SZ_TOP_RIGHT);
    for (int id : {IDC_RPL_ADD, IDC_RPL_DELETE, IDC_RPL_HELP})
        SetResize(id, SZ_TOP_RIGHT, SZ_TOP_RIGHT);
}

void CAccountRcvMailPage::OnDestroy() {
    // Taken off before the base class handles the destruction, so that no event is delivered to a
    // page whose window is gone.
    AgentHelp::getInstance()->removeEventListener(this);
    CXTResizePropertyPage::OnDestroy();
}

// Position i of the result is item i of the list box. OnDeleteEmail depends on this when it erases
// by the selected index.
std::vector<std::string> CAccountRcvMailPage::Entries() const {
    std::vector<std::string> entries;
    for (int i = 0; i < m_lstAddresses.GetCount(); ++i) {
        CString text;
        m_lstAddresses.GetText(i, text);
        entries.push_back(text.str());
    }
    return entries;
}

// Replaces the content instead of adding to it, and drops the selection with it. An empty vector
// leaves an empty box.
void CAccountRcvMailPage::ShowEntries(const std::vector<std::string>& entries) {
    m_lstAddresses.ResetContent();
    for (const std::string& entry : entries) m_lstAddresses.AddString(entry.c_str());
}

// One command at a time: every command button waits with it.
void CAccountRcvMailPage::EnableButtons(BOOL enable) {
    m_btnAdd.EnableWindow(enable);
    m_btnDelete.EnableWindow(enable);
    if (!settings::editionIs({"ivrelt"}))
        m_btnSet.EnableWindow(enable);
}

// Sends the complete new list rather than the single address. The box itself is left alone until
// Report, so a refused change needs no undoing.
void CAccountRcvMailPage::OnAddEmail() {
    if (!UpdateData(TRUE) || m_wait.isWaiting())
        return;
    // With five addresses shown a sixth can still be added; with six the command is refused before
    // anything is sent.
    if (m_lstAddresses.GetCount() >= kMaxAddresses) {
        AfxMessageBox("不能添加邮件转发地址，已经到达邮件转发地址数的最大限制！");
        return;
    }
    // The list travels comma-separated in pair text.
    const std::string address = m_strAddress.str();
    // A comma inside an address would break the list apart: "a,b" joined to the others would come
    // back from splitList as two entries.
    if (isBlank(address) || address.find_first_of(",|") != std::string::npos) {
        AfxMessageBox("邮件地址不能为空，也不能包含字符“,”或“|”，请重新输入！",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::vector<std::string> entries = Entries();
    entries.push_back(address);
    const std::string list = settings::joinList(entries);
    // The buttons are disabled only after a successful send. After a failed one nothing is
    // pending, so no Report would follow to enable them again.
    if (!m_wait.send(m_hWnd, kEmailType, list, kAdd, kLogSource)) {
        AfxMessageBox("添加失败！");
        return;
    }
    EnableButtons(FALSE);
}

void CAccountRcvMailPage::OnDeleteEmail() {
    if (!UpdateData(TRUE) || m_wait.isWaiting())
        return;
    const int selection = m_lstAddresses.GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and erasing at that offset would be undefined
    // behaviour.
    if (selection < 0)
        return;
    std::vector<std::string> entries = Entries();
    // With three addresses and index 1 selected, the first and the third remain and are sent as
    // the new list.
    entries.erase(entries.begin() + selection);
    const std::string list = settings::joinList(entries);
    if (!m_wait.send(m_hWnd, kEmailType, list, kDelete, kLogSource)) {
        AfxMessageBox("删除失败！");
        return;
    }
    EnableButtons(FALSE);
}

void CAccountRcvMailPage::OnSetSms() {
    if (!UpdateData(TRUE) || m_wait.isWaiting())
        return;
    // The bar is refused because the text travels as a value in pair text, where it would be read
    // as a separator.
    if (settings::holdsPairBar(m_strSms.str())) {
        AfxMessageBox(settings::kPairBarRefusal, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!m_wait.send(m_hWnd, kSmsType, m_strSms.str(), kSms, kLogSource)) {
        AfxMessageBox("设置失败！");
        return;
    }
    EnableButtons(FALSE);
}

// Runs on the link thread, so it touches no control and only hands the event to m_wait. The
// outcome waits there for OnTimer.
int CAccountRcvMailPage::onReceive(MCP::Event* event) {
    m_wait.takeAnswer(m_hWnd, event);
    return 1;
}

void CAccountRcvMailPage::OnTimer(UINT_PTR id) {
    // An empty result means that this tick settled nothing, so the buttons stay as they are. A
    // finished command, good or bad, leads to one Report call.
    if (std::optional<settings::ServerWait::Result> result = m_wait.onTimer(m_hWnd, id))
        Report(*result);
    Default();
}

void CAccountRcvMailPage::Report(const settings::ServerWait::Result& result) {
    // Done for failure as well as success; otherwise a failed command would leave the page without
    // usable buttons.
    EnableButtons(TRUE);
    if (!result.success) {
        AfxMessageBox("更新配置失败！");
        return;
    }
    // The SMS branch keeps the text from the server's answer, whereas the address branch below
    // keeps the list that was sent.
    if (result.operation == kSms) {
        theApp.setSms(result.answered.c_str());
        AfxMessageBox("更新短信配置成功！");
        return;
    }
    // The list shown and kept is exactly the one the server confirmed.
    m_strConfirmedList = result.sent;
    theApp.setEmails(result.sent.c_str());
    ShowEntries(settings::splitList(result.sent));
}

// Returns false and leaves path alone when the user cancels. The callers pass a member bound in
// DoDataExchange, which is why UpdateData(FALSE) is enough to show the chosen file.
bool CAccountRcvMailPage::BrowseSound(CString& path) {
    CFileDialog dialog(TRUE, "*", "*.*", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "All Files (*.*)|*.*|Wav Files(*.wav)|*.wav||", this);
    if (dialog.DoModal() != IDOK || dialog.GetFileName().IsEmpty())
        return false;
    path = dialog.GetPathName();
    UpdateData(FALSE);
    return true;
}

// A null pointer leaves that stored sound as it is, while an empty string overwrites it. The
// browse handlers pass null for the sound they do not change; unticking the box passes "" for
// both.
void CAccountRcvMailPage::SaveSounds(const char* rcvFax, const char* reply) {
    CAccountHelp* store = CAccountHelp::getInstance();
    if (rcvFax)
        store->setRcvFaxNotifyFile(rcvFax);
    if (reply)
        store->setFaxReplyNotifyFile(reply);
    store->save();
    // Comes after the save, so that whoever reacts to the notice finds the new paths in the store.
    theApp.notifyAccountChanged();
}

void CAccountRcvMailPage::OnBrowseRcvFaxSound() {
    if (BrowseSound(m_strRcvFaxSound))
        SaveSounds(m_strRcvFaxSound, nullptr);
}

void CAccountRcvMailPage::OnBrowseReplySound() {
    if (BrowseSound(m_strReplySound))
        SaveSounds(nullptr, m_strReplySound);
}

// Unticking empties the stored paths but not the two members, so the fields keep their text and
// ticking again stores the same paths.
void CAccountRcvMailPage::OnNotifySoundCheck() {
    UpdateData(TRUE);
    m_editRcvFaxSound.EnableWindow(m_bSound);
    m_editReplySound.EnableWindow(m_bSound);
    if (m_bSound)
        SaveSounds(m_strRcvFaxSound, m_strReplySound);
    else
        SaveSounds("", "");
}

HBRUSH CAccountRcvMailPage::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    if (wnd && wnd->GetDlgCtrlID() == IDC_RPL_HELP) {
        // Without the transparent mode the text would be drawn on its own background colour
        // instead of on the returned brush.
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kHelpColour);
        return m_helpBrush;
    }
    return CXTResizePropertyPage::OnCtlColor(dc, wnd, ctlColor);
}
