/*
 * Moves the header and voice prompt settings between plain members and the dialog controls. The
 * members are set before the window exists; OnInitDialog turns them into control states, and the
 * click handlers keep them current afterwards. The prompt choice lives in m_nPromptMode alone,
 * while typed prompt text stays in m_strPromptField until OnApply copies it to m_strPromptText.
 * The recorder behind the record button is shared by all page objects and guarded by a mutex.
 */
#include "client/shell/settings/AccountFaxInfoPage.h"

#include <mutex>

#include "client/shell/settings/SettingsText.h"
#include "platform/win32/Gbk.h"

using settings::loadText;

IMPLEMENT_DYNCREATE(CAccountFaxInfoPage, CXTResizePropertyPage)

BEGIN_MESSAGE_MAP(CAccountFaxInfoPage, CXTResizePropertyPage)
ON_BN_CLICKED(IDC_HDR_NOPROMPT, OnNoPrompt)
ON_BN_CLICKED(IDC_HDR_STDPROMPT, OnStandardPrompt)
ON_BN_CLICKED(IDC_HDR_CUSTOMPROMPT, OnCustomPrompt)
ON_EN_CHANGE(IDC_HDR_PROMPTTEXT, OnPromptTextChange)
ON_BN_CLICKED(IDC_HDR_RECORD, OnRecordPrompt)
ON_BN_CLICKED(IDC_HDR_USE, OnUseHeader)
END_MESSAGE_MAP()

namespace {

// std::mutex has a constexpr constructor, so the lock is ready even when setPromptRecorder is
// called from another file's static initialiser.
std::mutex g_recorderLock;

// Made on first use: the voice part installs the recorder from a static
// initialiser, which may run before this file's.
CAccountFaxInfoPage::PromptRecorder& recorderSlot() {
    static CAccountFaxInfoPage::PromptRecorder recorder;
    return recorder;
}

}  // namespace

CAccountFaxInfoPage::CAccountFaxInfoPage() : CXTResizePropertyPage(IDD) {}

CAccountFaxInfoPage::~CAccountFaxInfoPage() = default;

// Replaces the recorder for every page object. Passing an empty function makes the record button
// do nothing again.
void CAccountFaxInfoPage::setPromptRecorder(PromptRecorder recorder) {
    std::lock_guard<std::mutex> guard(g_recorderLock);
    recorderSlot() = std::move(recorder);
}

// The three prompt radio buttons are not exchanged here: OnInitDialog checks the right one and
// their click handlers set m_nPromptMode.
void CAccountFaxInfoPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_HDR_GROUP, m_grpHeader);
    DDX_Control(dx, IDC_HDR_FROMNAME, m_editFromName);
    DDX_Control(dx, IDC_HDR_FROMFAXNUM, m_editFromFaxNum);
    DDX_Control(dx, IDC_HDR_PROMPT_GROUP, m_grpPrompt);
    DDX_Control(dx, IDC_HDR_RECORD, m_btnRecord);
    DDX_Control(dx, IDC_HDR_PROMPTTEXT, m_editPromptText);
    DDX_Control(dx, IDC_HDR_USE, m_chkUseHeader);
    DDX_Control(dx, IDC_HDR_TONAME, m_chkToName);
    DDX_Control(dx, IDC_HDR_TOFAXNUM, m_chkToFaxNum);
    DDX_Control(dx, IDC_HDR_RECIPIENT_GROUP, m_grpRecipient);
    DDX_Control(dx, IDC_HDR_SENDER_GROUP, m_grpSender);
    DDX_Check(dx, IDC_HDR_USE, m_bUseHeader);
    DDX_Check(dx, IDC_HDR_TOFAXNUM, m_bToFaxNum);
    DDX_Check(dx, IDC_HDR_TONAME, m_bToName);
    DDX_Text(dx, IDC_HDR_FROMFAXNUM, m_strFromFaxNum);
    DDX_Text(dx, IDC_HDR_FROMNAME, m_strFromName);
    // A DDV check has to follow the DDX call of its own field directly, because MFC returns the
    // focus to the control exchanged last when a check fails.
    settings::DDV_NoPairBar(dx, m_strFromName);
    DDX_Text(dx, IDC_HDR_FROMNAME_LABEL, m_strFromNameLabel);
    DDX_Text(dx, IDC_HDR_FROMFAXNUM_LABEL, m_strFromFaxNumLabel);
    DDX_Text(dx, IDC_HDR_PROMPTTEXT, m_strPromptField);
    settings::DDV_NoPairBar(dx, m_strPromptField);
}

BOOL CAccountFaxInfoPage::OnInitDialog() {
    // Must come first: the base class runs the data exchange that attaches the control members,
    // and the SetWindowText calls below need attached windows.
    CXTResizePropertyPage::OnInitDialog();
    m_grpHeader.SetWindowText("页眉");
    m_chkUseHeader.SetWindowText(loadText(IDS_HDR_USE).c_str());
    m_grpSender.SetWindowText(loadText(IDS_HDR_SENDER).c_str());
    m_strFromNameLabel = loadText(IDS_HDR_SENDER_NAME).c_str();
    m_strFromFaxNumLabel = loadText(IDS_HDR_SENDER_NUMBER).c_str();
    m_grpRecipient.SetWindowText(loadText(IDS_HDR_RECIPIENT).c_str());
    m_chkToName.SetWindowText(loadText(IDS_HDR_RECIPIENT_NAME).c_str());
    m_chkToFaxNum.SetWindowText(loadText(IDS_HDR_RECIPIENT_NUMBER).c_str());
    m_grpPrompt.SetWindowText(loadText(IDS_HDR_PROMPT).c_str());
    SetDlgItemText(IDC_HDR_NOPROMPT, loadText(IDS_HDR_NOPROMPT).c_str());
    SetDlgItemText(IDC_HDR_STDPROMPT, loadText(IDS_HDR_STDPROMPT).c_str());
    SetDlgItemText(IDC_HDR_CUSTOMPROMPT, loadText(IDS_HDR_CUSTOMPROMPT).c_str());
    m_btnRecord.SetWindowText(loadText(IDS_HDR_RECORD).c_str());
    m_editPromptText.EnableWindow(FALSE);

    // Mode 1 checks "no prompt", 2 "standard" and 3 "custom". Any other value, such as the initial
    // 0, checks no button and leaves the text field disabled as set above.
    if (m_nPromptMode == 1 || m_nPromptMode == 2) {
        CheckDlgButton(m_nPromptMode == 1 ? IDC_HDR_NOPROMPT : IDC_HDR_STDPROMPT, BST_CHECKED);
        EnablePromptText(FALSE);
    } else if (m_nPromptMode == 3) {
        CheckDlgButton(IDC_HDR_CUSTOMPROMPT, BST_CHECKED);
        EnablePromptText(TRUE);
    }
    // The field edits a copy, so m_strPromptText keeps the loaded text unless the page applies in
    // mode 3.
    m_strPromptField = m_strPromptText;

    // This edition starts with the header switched on whatever was loaded, so the disabling block
    // below is skipped. The sender number is locked, but the sender name stays editable.
    if (settings::editionIs({"elbrin"})) {
        m_bUseHeader = 1;
        m_editFromFaxNum.EnableWindow(FALSE);
    }
    if (!m_bUseHeader) {
        m_editFromName.EnableWindow(FALSE);
        m_editFromFaxNum.EnableWindow(FALSE);
        m_grpSender.EnableWindow(FALSE);
        m_grpRecipient.EnableWindow(FALSE);
    }
    // Has to follow the assignments above: it is what puts the label texts, the prompt copy and
    // the header flag on screen.
    UpdateData(FALSE);
    SetResize(IDC_HDR_GROUP, SZ_TOP_LEFT, SZ_TOP_RIGHT);
    SetResize(IDC_HDR_PROMPT_GROUP, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
    SetResize(IDC_HDR_PROMPTTEXT, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
    Invalidate();
    return TRUE;
}

void CAccountFaxInfoPage::EnablePromptText(BOOL enable) {
    m_editPromptText.EnableWindow(enable);
    m_btnRecord.EnableWindow(enable);
}

void CAccountFaxInfoPage::EnableSender(BOOL enable) {
    m_editFromFaxNum.EnableWindow(enable);
    m_editFromName.EnableWindow(enable);
    m_grpRecipient.EnableWindow(enable);
    m_grpSender.EnableWindow(enable);
}

void CAccountFaxInfoPage::OnNoPrompt() {
    m_nPromptMode = 1;
    EnablePromptText(FALSE);
    Invalidate();
}

void CAccountFaxInfoPage::OnStandardPrompt() {
    m_nPromptMode = 2;
    EnablePromptText(FALSE);
    Invalidate();
}

void CAccountFaxInfoPage::OnCustomPrompt() {
    UpdateData(TRUE);
    m_nPromptMode = 3;
    EnablePromptText(TRUE);
    Invalidate();
}

// Cut back to the limit at once, never inside a double-byte character.
void CAccountFaxInfoPage::OnPromptTextChange() {
    CString text;
    m_editPromptText.GetWindowText(text);
    // The limit counts bytes, not characters. With 99 single-byte characters and one double-byte
    // character the text has 101 bytes; a cut at 100 would split the last character, so 99 bytes
    // are kept. The caret then goes to the end, since replacing the text resets it.
    if (text.GetLength() > kMaxPromptText) {
        const size_t keep = vplat::gbkSafeCut(text.str(), kMaxPromptText);
        m_editPromptText.SetWindowText(text.str().substr(0, keep).c_str());
        m_editPromptText.SetSel(static_cast<int>(keep), static_cast<int>(keep));
    }
    // Read again from the control, so that the member holds the shortened text and not the one
    // fetched at the top.
    m_editPromptText.GetWindowText(m_strPromptField);
    SetModified();
}

void CAccountFaxInfoPage::OnRecordPrompt() {
    PromptRecorder recorder;
    {
        // Only the copy is made under the lock. The recorder runs a modal dialog, and holding the
        // lock meanwhile would block setPromptRecorder until it closes.
        std::lock_guard<std::mutex> guard(g_recorderLock);
        recorder = recorderSlot();
    }
    if (recorder)
        recorder();
}

void CAccountFaxInfoPage::OnUseHeader() {
    // Until this exchange m_bUseHeader still holds the state from before the click.
    UpdateData(TRUE);
    EnableSender(m_bUseHeader ? TRUE : FALSE);
}

BOOL CAccountFaxInfoPage::OnApply() {
    // In modes 1 and 2 m_strPromptText stays as loaded, so a custom text survives a change to
    // another mode. In mode 3 a failed validation returns FALSE, which keeps the sheet open.
    if (m_nPromptMode == 3) {
        if (!UpdateData(TRUE))
            return FALSE;
        m_strPromptText = m_strPromptField;
    }
    return CXTResizePropertyPage::OnApply();
}
