/*
 * Runs the account page of a property sheet: it loads access password, proxy, server and fax mode
 * settings into the controls, and adapts labels and fields to the user type, the extension box and
 * the program's edition. The handlers share one pattern: UpdateData(TRUE) fetches the controls
 * into the members, the rules change label members and enable or hide controls, and
 * UpdateData(FALSE) shows the result. OnKillActive holds the user on the page while the composed
 * login id is too long. The fax mode buttons write straight to an ini file and bypass the members.
 */
#include "client/shell/settings/AccountAttrPage.h"

#include "client/shell/AccountHelp.h"
#include "client/shell/FaxServerTable.h"
#include "client/shell/SysConfig.h"
#include "client/shell/settings/AccessPasswordDlg.h"
#include "client/shell/settings/LoginId.h"
#include "client/shell/settings/SettingsText.h"
#include "foundation/core/Base64.h"
#include "foundation/core/Log.h"
#include "platform/win32/Profile.h"

using settings::editionIs;
using settings::loadText;

IMPLEMENT_DYNCREATE(CAccountAttrPage, CXTResizePropertyPage)

BEGIN_MESSAGE_MAP(CAccountAttrPage, CXTResizePropertyPage)
ON_BN_CLICKED(IDC_FINE_MODE, OnFineMode)
ON_BN_CLICKED(IDC_NORMAL_MODE, OnNormalMode)
ON_BN_CLICKED(IDC_ENABLE_ACCESS, OnEnableAccess)
ON_BN_CLICKED(IDC_EXTERN_TYPE, OnExternType)
ON_CBN_SELCHANGE(IDC_USERTYPE, OnUserTypeChange)
ON_EN_CHANGE(IDC_USER, OnUserChange)
END_MESSAGE_MAP()

namespace {

// The printer tool's settings file, named without a folder so that it lies
// in the Windows folder.
constexpr const char* kPrinterSettings = "Lorvane.ini";

// Never shown: the command replaces them before the page opens.
constexpr const char* kSampleAddress = "fax@lumivex.example";
constexpr const char* kSampleUser = "user";
constexpr const char* kSamplePassword = "123456";
constexpr const char* kSampleHost = "smtp.lumivex.example";

// Serves both as an entry of the user type list and as the user field's label once that type is
// chosen.
constexpr const char* kMobileLabel = "手机号码";

}  // namespace

CAccountAttrPage::CAccountAttrPage()
    : CXTResizePropertyPage(IDD),
      m_strFaxEMail(kSampleAddress),
      m_strReplyEMail(kSampleAddress),
      m_strSmtpHost(kSampleHost),
      m_strSmtpPassword(kSamplePassword),
      m_strSmtpUser(kSampleUser),
      m_strUser(kSampleUser),
      m_strPassword(kSamplePassword) {}

CAccountAttrPage::~CAccountAttrPage() = default;

// Runs in both directions. The labels are exchanged like the fields, which is why the rules below
// can change a label by setting its member only.
void CAccountAttrPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_USERTYPE, m_cmbUserType);
    DDX_Control(dx, IDC_ENTERPRISE, m_editEnterprise);
    DDX_Control(dx, IDC_AREA, m_editArea);
    DDX_Control(dx, IDC_USER_CHECK2, m_chkHidden);
    DDX_Control(dx, IDC_EXTERN_TYPE, m_chkExternType);
    DDX_Control(dx, IDC_ENTERPRISE_LABEL, m_stcEnterpriseLabel);
    DDX_Control(dx, IDC_ENABLE_ACCESS, m_chkEnableAccess);
    DDX_Control(dx, IDC_ACCESS_PASSWORD, m_editAccessPassword);
    DDX_Control(dx, IDC_USER_PROXYPORT, m_editProxyPort);
    DDX_Control(dx, IDC_FAXMODE_GROUP, m_grpFaxMode);
    DDX_Control(dx, IDC_PASSWORD_LABEL, m_stcPasswordLabel);
    DDX_Control(dx, IDC_USER_LABEL, m_stcUserLabel);
    DDX_Control(dx, IDC_PASSWORD, m_editPassword);
    DDX_Control(dx, IDC_USER, m_editUser);
    DDX_Control(dx, IDC_USER_PROXYSERVER, m_editProxyServer);
    DDX_Control(dx, IDC_USER_USEPROXY, m_chkUseProxy);
    DDX_Control(dx, IDC_SERVER_LIST, m_cmbServer);
    DDX_Control(dx, IDC_CHANGE_PASSWORD_BTN, m_btnChangePassword);
    DDX_Control(dx, IDC_DEFAULT_ACCOUNT, m_chkDefault);

    DDX_Text(dx, IDC_MAIL_FAXEMAIL, m_strFaxEMail);
    DDX_Text(dx, IDC_USER, m_strUser);
    // MFC expects a DDV call right after the DDX call of the same field, because a failing check
    // acts on the control exchanged last. Keep such pairs together when adding fields.
    settings::DDV_NoPairBar(dx, m_strUser);
    DDX_Text(dx, IDC_PASSWORD, m_strPassword);
    DDX_Text(dx, IDC_MAIL_REPLY, m_strReplyEMail);
    DDX_Text(dx, IDC_MAIL_SMTPHOST, m_strSmtpHost);
    DDX_Text(dx, IDC_MAIL_SMTPPORT, m_nSmtpPort);
    DDX_Text(dx, IDC_MAIL_SMTPPASS, m_strSmtpPassword);
    DDX_Text(dx, IDC_MAIL_SMTPUSER, m_strSmtpUser);
    DDX_Text(dx, IDC_MAIL_FAXEMAIL_LABEL, m_strFaxEMailLabel);
    DDX_Text(dx, IDC_MAIL_REPLY_LABEL, m_strReplyLabel);
    DDX_Text(dx, IDC_MAIL_SMTPHOST_LABEL, m_strSmtpHostLabel);
    DDX_Text(dx, IDC_MAIL_SMTPPORT_LABEL, m_strSmtpPortLabel);
    DDX_Text(dx, IDC_MAIL_SMTPUSER_LABEL, m_strSmtpUserLabel);
    DDX_Text(dx, IDC_MAIL_SMTPPASS_LABEL, m_strSmtpPasswordLabel);
    DDX_Text(dx, IDC_USER_LABEL, m_strUserLabel);
    DDX_Text(dx, IDC_PASSWORD_LABEL, m_strPasswordLabel);
    DDX_Text(dx, IDC_DIRECTORY_LABEL, m_strDirectoryLabel);
    DDX_Text(dx, IDC_DIRECTORY, m_strDirectory);
    DDX_Check(dx, IDC_DEFAULT_ACCOUNT, m_bDefault);
    DDX_Text(dx, IDC_SERVER_LABEL, m_strServerLabel);
    DDX_CBString(dx, IDC_SERVER_LIST, m_strServer);
    DDX_Text(dx, IDC_USER_PROXYSERVER, m_strProxyServer);
    DDX_Check(dx, IDC_USER_USEPROXY, m_bUseProxy);
    DDX_Text(dx, IDC_USER_PROXYPORT, m_nProxyPort);
    DDX_Text(dx, IDC_ENTERPRISE, m_strEnterprise);
    settings::DDV_NoPairBar(dx, m_strEnterprise);
    DDX_Text(dx, IDC_AREA, m_strArea);
    settings::DDV_NoPairBar(dx, m_strArea);
    DDX_Text(dx, IDC_ENTERPRISE_LABEL, m_strEnterpriseLabel);
    DDX_Text(dx, IDC_AREA_LABEL, m_strAreaLabel);
    DDX_Text(dx, IDC_ACCESS_PASSWORD, m_strAccessPassword);
    settings::DDV_NoPairBar(dx, m_strAccessPassword);
    DDX_Text(dx, IDC_ACCESS_LABEL, m_strAccessLabel);
    DDX_Check(dx, IDC_ENABLE_ACCESS, m_bEnableAccess);
    DDX_Check(dx, IDC_EXTERN_TYPE, m_bExternType);
    DDX_Text(dx, IDC_USERTYPE_LABEL, m_strUserTypeLabel);
}

BOOL CAccountAttrPage::OnInitDialog() {
    // Must run first: its data exchange attaches the control members that are used from here on.
    CXTResizePropertyPage::OnInitDialog();
    CAccountHelp* store = CAccountHelp::getInstance();
    m_chkDefault.SetWindowText(loadText(IDS_DEFAULT_ACCOUNT).c_str());
    m_btnChangePassword.SetWindowText(loadText(IDS_CHANGE_ACCOUNT_PASSWORD).c_str());
    m_chkExternType.SetWindowText("使用分机方式登陆");
    m_chkEnableAccess.SetWindowText(loadText(IDS_ENABLE_ACCESS).c_str());
    m_strAccessLabel = loadText(IDS_ACCESS_LABEL).c_str();

    std::string access;
    store->getAccessPassword(access);
    // The store hands out the password in Base64; the page works with the decoded text, and
    // OnEnableAccess decodes the stored value the same way.
    m_strAccessPassword = base64Decode(access).c_str();
    m_bEnableAccess = store->getEnableAccess();

    FillServerList();

    m_bUseProxy = store->getProxyFlag() ? 1 : 0;
    m_strProxyServer = store->getProxyServer();
    m_nProxyPort = static_cast<int>(store->getProxyPort());
    // The proxy fields can be edited only when the stored flag is on.
    EnableControls({IDC_USER_PROXYSERVER, IDC_USER_PROXYPORT}, m_bUseProxy);

    m_chkUseProxy.SetWindowText(loadText(IDS_USE_PROXY).c_str());
    m_bPasswordChanged = 0;
    m_strUserLabel = loadText(IDS_USER).c_str();
    m_stcUserLabel.SetWindowText(m_strUserLabel);
    m_strPasswordLabel = loadText(IDS_PASSWORD).c_str();
    m_stcPasswordLabel.SetWindowText(m_strPasswordLabel);
    m_strServerLabel = loadText(IDS_FAX_SERVER).c_str();
    m_strAreaLabel = loadText(IDS_AREA_CODE).c_str();
    SetDlgItemText(IDC_FINE_MODE, loadText(IDS_FINE_MODE).c_str());
    SetDlgItemText(IDC_NORMAL_MODE, loadText(IDS_NORMAL_MODE).c_str());
    m_grpFaxMode.SetWindowText(loadText(IDS_FAXMODE).c_str());

    // Sorted: "Lumivex" comes before the Chinese text.
    m_cmbUserType.AddString("Lumivex");
    m_cmbUserType.AddString(kMobileLabel);
    // The positions carry meaning: 0 is the business account and 1 the mobile number.
    // ApplyOpeningRules and OnUserTypeChange test these numbers, so a new entry that sorts earlier
    // would shift them.
    m_cmbUserType.SetCurSel(m_nUserType);
    ApplyOpeningRules();
    // Comes after the list is filled and the opening rules have run: the exchange looks
    // m_strServer up in the list, and the rules leave their label texts in members.
    UpdateData(FALSE);

    // A missing file or key counts as 1, so fine mode is preselected. A value other than 0 or 1
    // leaves both buttons unchecked.
    const UINT mode = GetPrivateProfileIntA("format", "tiffresolution", 1, kPrinterSettings);
    if (mode == 1)
        CheckDlgButton(IDC_FINE_MODE, BST_CHECKED);
    else if (mode == 0)
        CheckDlgButton(IDC_NORMAL_MODE, BST_CHECKED);

    // The server is shown here but cannot be changed.
    m_cmbServer.EnableWindow(FALSE);
    SetAnchors();
    Invalidate();
    return TRUE;
}

// Fills the list from the shared server table, then selects the current server and writes its
// index back to that table, so opening the page also changes state outside it.
void CAccountAttrPage::FillServerList() {
    FaxServerTable& table = faxServerTable();
    for (int i = 0; i < table.count && i < MaxFaxServers; ++i) {
        if (table.caption[i][0] == 0)
            continue;
        const int item = m_cmbServer.AddString(table.caption[i]);
        // Uses the position AddString returned, as a sorted list may insert anywhere. The data is
        // the table slot counted from 1, so slot 2 is stored as 3 even when empty captions before
        // it were skipped.
        m_cmbServer.SetItemData(item, static_cast<DWORD_PTR>(i + 1));
    }
    m_nServerIndex = SysConfig::getInstance()->pickCurrentServer();
    table.currentIndex = m_nServerIndex;
    m_cmbServer.SetCurSel(m_nServerIndex);
    CString text;
    // With an index outside the list no text is fetched, and m_strServer becomes empty.
    if (m_nServerIndex >= 0 && m_nServerIndex < m_cmbServer.GetCount())
        m_cmbServer.GetLBText(m_nServerIndex, text);
    m_strServer = text.Left(127);
}

// Reads the members and not the controls, so an UpdateData(TRUE) must have run since the last
// edit.
std::string CAccountAttrPage::ComposedLoginId() const {
    return settings::composeLoginId(SysConfig::getInstance()->getName(), m_bExternType != 0,
                                    m_strArea.str(), m_strEnterprise.str(), m_strUser.str());
}

BOOL CAccountAttrPage::OnKillActive() {
    // MFC's base version fetches the controls into the members and runs the field checks, so the
    // length test below sees what was typed last.
    if (!CXTResizePropertyPage::OnKillActive())
        return FALSE;
    // An id of exactly kMaxLoginIdLength still passes. Returning FALSE keeps the page active.
    if (ComposedLoginId().size() > settings::kMaxLoginIdLength) {
        AfxMessageBox("登录帐号过长，请缩短用户名称或企业代号！", MB_OK | MB_ICONEXCLAMATION);
        m_editUser.SetFocus();
        return FALSE;
    }
    return TRUE;
}

// An id without a control in the dialog is skipped.
void CAccountAttrPage::EnableControls(std::initializer_list<int> ids, BOOL enable) {
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

void CAccountAttrPage::HideControls(std::initializer_list<int> ids) {
    for (int id : ids) {
        if (CWnd* control = GetDlgItem(id)) {
            control->ShowWindow(SW_HIDE);
            // Hiding alone would leave the control enabled, and it could still react to the
            // keyboard.
            control->EnableWindow(FALSE);
        }
    }
}

// A mobile account uses neither area, enterprise nor extension, so those are greyed out. The label
// changes only in its member; the caller has to finish with UpdateData(FALSE).
void CAccountAttrPage::ApplyMobileRules() {
    m_strUserLabel = kMobileLabel;
    EnableControls(
        {IDC_AREA_LABEL, IDC_AREA, IDC_EXTERN_TYPE, IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE}, FALSE);
}

// Passes false so that most editions keep the user label loaded from the string table. With no
// type selected, nothing is changed.
void CAccountAttrPage::ApplyOpeningRules() {
    if (m_nUserType == 1)
        ApplyMobileRules();
    else if (m_nUserType == 0)
        ApplyBusinessRules(false);
}

// The rules of a business account; on a change of the user type some
// editions also relabel the user field.
void CAccountAttrPage::ApplyBusinessRules(bool onChange) {
    // The first matching edition decides. Only label members and control states are set here, so
    // both callers follow with UpdateData(FALSE).
    const std::string code = loadText(IDS_ENTERPRISE_CODE);
    if (editionIs({"corvel"})) {
        if (onChange)
            m_strUserLabel = m_bExternType ? "分机" : "帐号";
        // With the extension box checked the enterprise field is labelled "帐号" and open for
        // typing; unchecked it reads "合同号" and is greyed out.
        m_strEnterpriseLabel = m_bExternType ? "帐号" : "合同号";
        EnableControls({IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE}, m_bExternType);
    } else if (editionIs({"dantry"})) {
        if (onChange)
            m_strUserLabel = "帐号";
        m_strEnterpriseLabel = "企业号";
        // The extension box is disabled as well, so in this edition the user cannot switch to an
        // extension login.
        EnableControls({IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE, IDC_EXTERN_TYPE}, FALSE);
    } else if (editionIs({"elbrin"})) {
        if (onChange)
            m_strUserLabel = "帐号";
        m_strEnterpriseLabel = onChange ? "企业帐号" : "企业账号";
    } else if (editionIs({"fostar", "pelmin", "harnet"})) {
        if (onChange)
            m_strUserLabel = "帐号";
        m_strEnterpriseLabel = "@";
    } else if (editionIs({"ivrelt"})) {
        // Set whether or not onChange is true, so this edition replaces the string table's label
        // already when the page opens.
        m_strUserLabel = "企业用户名";
        m_strEnterpriseLabel = "企业帐号";
    } else if (editionIs({"vesk", "mornik"})) {
        // Nothing in this class shows these controls again; they stay hidden for the life of the
        // page.
        HideControls({IDC_AREA_LABEL, IDC_AREA, IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE});
    } else if (editionIs({"jalmor"})) {
        m_strEnterpriseLabel = code.c_str();
        EnableControls({IDC_AREA_LABEL, IDC_AREA}, FALSE);
    } else {
        m_strEnterpriseLabel = code.c_str();
    }
}

// Relabels the user and enterprise fields when the extension box is clicked. The order of the
// tests matters: the first edition has its own texts for both states, for the others a checked box
// comes before the edition, and only an unchecked box reaches the edition texts below.
void CAccountAttrPage::OnExternType() {
    UpdateData(TRUE);
    if (editionIs({"ivrelt"})) {
        m_strUserLabel = m_bExternType ? "分机号" : "企业用户名";
        m_strEnterpriseLabel = "企业帐号";
    } else if (m_bExternType) {
        m_strUserLabel = "分机号";
        m_strEnterpriseLabel = "帐号";
        // An extension login needs the enterprise field, which may have been greyed out while the
        // box was unchecked.
        EnableControls({IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE}, TRUE);
    } else if (editionIs({"elbrin"})) {
        m_strUserLabel = "用户";
        m_strEnterpriseLabel = "企业账号";
        EnableControls({IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE}, TRUE);
    } else if (editionIs({"fostar", "pelmin", "harnet"})) {
        m_strUserLabel = "用户";
        m_strEnterpriseLabel = "@";
        EnableControls({IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE}, TRUE);
    } else {
        m_strUserLabel = "用户";
        m_strEnterpriseLabel = "合同号";
        EnableControls({IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE}, FALSE);
    }
    UpdateData(FALSE);
}

void CAccountAttrPage::OnUserTypeChange() {
    // Fetches all fields first, since the closing UpdateData(FALSE) writes every member back and
    // would otherwise undo unsaved typing.
    UpdateData(TRUE);
    m_nUserType = m_cmbUserType.GetCurSel();
    if (m_nUserType == 0) {
        // Undoes what ApplyMobileRules greyed out, and must come before the edition's rules, which
        // may disable some of it again. For "dantry" the area field stays enabled while the
        // enterprise field and the extension box go grey again.
        EnableControls(
            {IDC_AREA_LABEL, IDC_AREA, IDC_EXTERN_TYPE, IDC_ENTERPRISE_LABEL, IDC_ENTERPRISE},
            TRUE);
        ApplyBusinessRules(true);
    } else if (m_nUserType == 1) {
        ApplyMobileRules();
    }
    UpdateData(FALSE);
    Invalidate();
}

// The value takes effect at once and stays when the sheet is cancelled.
void CAccountAttrPage::OnFineMode() {
    // "1" is fine mode and "0" normal mode, in the same key OnInitDialog reads.
    WritePrivateProfileStringA("format", "tiffresolution", "1", kPrinterSettings);
}

void CAccountAttrPage::OnNormalMode() {
    WritePrivateProfileStringA("format", "tiffresolution", "0", kPrinterSettings);
}

// Turning the lock on only opens the password field. Turning it off needs the stored password,
// asked for in a modal dialog; until that matches, the box counts as still checked.
void CAccountAttrPage::OnEnableAccess() {
    UpdateData(TRUE);
    if (m_bEnableAccess) {
        m_editAccessPassword.EnableWindow(TRUE);
    } else {
        CAccessPasswordDlg dialog(this);
        const int result = dialog.DoModal();
        std::string stored;
        CAccountHelp::getInstance()->getAccessPassword(stored);
        // Compares with the stored password and not with the text in this page's field, which may
        // hold an unsaved edit.
        if (result == IDOK && dialog.m_strTypedPassword.str() == base64Decode(stored)) {
            m_editAccessPassword.EnableWindow(FALSE);
        } else {
            // A cancelled dialog puts the check back without a message; only a wrong password is
            // reported.
            if (result == IDOK)
                AfxMessageBox(loadText(IDS_WRONG_PASSWORD).c_str());
            // The click has already cleared the box and UpdateData(TRUE) has copied that, so both
            // the member and the control must be set back.
            m_bEnableAccess = 1;
            UpdateData(FALSE);
            m_editAccessPassword.EnableWindow(FALSE);
        }
    }
    Invalidate();
}

// Fields and lists grow with the page's width; the rows keep their place.
void CAccountAttrPage::SetAnchors() {
    // The left edge stays and the right edge follows the page's middle: a page 100 pixels wider
    // makes these fields 50 wider.
    for (int id : {IDC_USERTYPE, IDC_AREA, IDC_USER, IDC_PASSWORD, IDC_ACCESS_PASSWORD})
        SetResize(id, SZ_TOP_LEFT, SZ_TOP_CENTER);
    for (int id : {IDC_ENTERPRISE_LABEL}) SetResize(id, SZ_TOP_CENTER, SZ_TOP_CENTER);
    // Starts at the middle and ends at the right edge, so for the same 100 pixels it moves by 50
    // and grows by 50, keeping clear of the left column.
    SetResize(IDC_ENTERPRISE, SZ_TOP_CENTER, SZ_TOP_RIGHT);
    SetResize(IDC_FAXMODE_GROUP, SZ_TOP_LEFT, SZ_TOP_RIGHT);
}
