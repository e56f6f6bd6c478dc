/*
 * Shows the proxy settings on a property page and hands the edited values back. OnInitDialog fills
 * the members from the CProxyConfig store and then the controls from the members; DoDataExchange
 * carries values both ways and refuses bad ones; Store() writes the members out. The two check
 * boxes exclude each other, so ticking one clears the other and changes which fields can be
 * edited. The handlers leave the store alone and just mark the page as modified.
 */
#include "client/shell/settings/ProxyPage.h"

#include "client/shell/Help.h"
#include "client/shell/ProxyConfig.h"
#include "client/shell/settings/SettingsText.h"
#include "platform/gdi/GdiColour.h"

IMPLEMENT_DYNCREATE(CProxyPage, CXTResizePropertyPage)

BEGIN_MESSAGE_MAP(CProxyPage, CXTResizePropertyPage)
ON_BN_CLICKED(IDC_PRX_USE_RELAY, OnUseRelay)
ON_BN_CLICKED(IDC_PRX_USE, OnUseProxy)
ON_CBN_SELCHANGE(IDC_PRX_TYPE, OnTypeChange)
ON_EN_CHANGE(IDC_PRX_RELAY_SERVER, OnTextChange)
ON_EN_CHANGE(IDC_PRX_RELAY_PORT, OnTextChange)
ON_EN_CHANGE(IDC_PRX_HOST, OnTextChange)
ON_EN_CHANGE(IDC_PRX_PORT, OnTextChange)
ON_EN_CHANGE(IDC_PRX_USER, OnTextChange)
ON_EN_CHANGE(IDC_PRX_PASS, OnTextChange)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kHelpColour = RGB(255, 0, 0);
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;

}  // namespace

CProxyPage::CProxyPage() : CXTResizePropertyPage(IDD) {}

CProxyPage::~CProxyPage() = default;

void CProxyPage::DoDataExchange(CDataExchange* dx) {
    CXTResizePropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PRX_TYPE, m_cmbType);
    // Both flags are exchanged before the ports, so that on the way back the range checks follow
    // the boxes as they stand now. With the relay box ticked, port 0 or 65536 is refused; with it
    // clear, 0 passes.
    DDX_Check(dx, IDC_PRX_USE_RELAY, m_bUseRelay);
    DDX_Check(dx, IDC_PRX_USE, m_bUseProxy);
    DDX_Text(dx, IDC_PRX_RELAY_PORT, m_nRelayPort);
    // A port is checked only where it is used: the other group may hold 0.
    if (m_bUseRelay)
        DDV_MinMaxInt(dx, m_nRelayPort, kLowestPort, kHighestPort);
    DDX_Text(dx, IDC_PRX_RELAY_SERVER, m_strRelayServer);
    // A check does not name its control: on failure MFC returns the focus to the control of the
    // latest DDX call. The check therefore has to stay directly behind the exchange of its own
    // field.
    settings::DDV_NoPairBar(dx, m_strRelayServer);
    DDX_CBString(dx, IDC_PRX_TYPE, m_strProxyType);
    DDX_Text(dx, IDC_PRX_HOST, m_strProxyHost);
    settings::DDV_NoPairBar(dx, m_strProxyHost);
    DDX_Text(dx, IDC_PRX_PORT, m_nProxyPort);
    if (m_bUseProxy)
        DDV_MinMaxInt(dx, m_nProxyPort, kLowestPort, kHighestPort);
    DDX_Text(dx, IDC_PRX_USER, m_strProxyUser);
    settings::DDV_NoPairBar(dx, m_strProxyUser);
    DDX_Text(dx, IDC_PRX_PASS, m_strProxyPassword);
    DDX_Text(dx, IDC_PRX_HELP, m_strHelp);
}

BOOL CProxyPage::OnInitDialog() {
    CXTResizePropertyPage::OnInitDialog();
    // Kept as a member because OnCtlColor returns its handle and the system paints with it after
    // that call; a local brush would be gone by then.
    m_helpBrush.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    SetDlgItemText(IDC_PRX_RELAY_GROUP, "专用代理");
    SetDlgItemText(IDC_PRX_USE_RELAY, "是否使用专用代理");
    SetDlgItemText(IDC_PRX_RELAY_SERVER_LABEL, "专用代理地址");
    SetDlgItemText(IDC_PRX_RELAY_PORT_LABEL, "端口");
    SetDlgItemText(IDC_PRX_GROUP, "代理");
    SetDlgItemText(IDC_PRX_USE, "是否使用代理");
    SetDlgItemText(IDC_PRX_TYPE_LABEL, "类型");
    SetDlgItemText(IDC_PRX_HOST_LABEL, "代理地址");
    SetDlgItemText(IDC_PRX_PORT_LABEL, "端口");
    SetDlgItemText(IDC_PRX_USER_LABEL, "用户");
    SetDlgItemText(IDC_PRX_PASS_LABEL, "口令");
    // The entries must be in place before UpdateData(FALSE), which selects the stored type by its
    // text. Their positions also matter, since Store() saves the selected index.
    m_cmbType.AddString("SOCKS5");
    m_cmbType.AddString("SOCKS4");
    m_cmbType.AddString("HTTP");

    MCP::Event* store = CProxyConfig::getInstance()->getSettings();
    // Any nonzero number becomes 1: a stored 2 would otherwise put an MFC check box into its
    // third, undetermined state.
    m_bUseRelay = store->getLong("use_velmora_proxy") ? 1 : 0;
    m_bUseProxy = store->getLong("use_proxy") ? 1 : 0;
    m_nRelayPort = static_cast<int>(store->getLong("velmora_proxy_port"));
    m_strRelayServer = store->getString("velmora_proxy_server");
    m_strProxyType = store->getString("proxy_type");
    m_strProxyHost = store->getString("proxy_host");
    m_nProxyPort = static_cast<int>(store->getLong("proxy_port"));
    m_strProxyUser = store->getString("proxy_user");
    m_strProxyPassword = store->getString("proxy_pass");

    // In this edition the relay fields and their check box are disabled, while the general fields
    // are open whatever the stored flag says. Elsewhere one group is open at a time, chosen by
    // m_bUseProxy: with 0 the relay fields can be edited, with 1 the general ones.
    if (settings::editionIs({"elbrin"})) {
        EnableGeneral(TRUE);
        EnableRelay(FALSE);
        if (CWnd* relayCheck = GetDlgItem(IDC_PRX_USE_RELAY))
            relayCheck->EnableWindow(FALSE);
    } else {
        EnableGeneral(m_bUseProxy);
        EnableRelay(!m_bUseProxy);
    }
    m_strHelp = CHelp::getInstance()->getText("help/netproxy").c_str();
    // Filling the edit fields raises EN_CHANGE, which lands in OnTextChange. Setting m_ready
    // before this call would mark the page as modified on opening.
    UpdateData(FALSE);
    m_ready = true;
    SetResize(IDC_PRX_HELP, SZ_TOP_LEFT, SZ_BOTTOM_RIGHT);
    return TRUE;
}

void CProxyPage::EnableGeneral(BOOL enable) {
    for (int id : {IDC_PRX_TYPE, IDC_PRX_HOST, IDC_PRX_PORT, IDC_PRX_USER, IDC_PRX_PASS}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

void CProxyPage::EnableRelay(BOOL enable) {
    for (int id : {IDC_PRX_RELAY_SERVER, IDC_PRX_RELAY_PORT}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
    }
}

void CProxyPage::OnUseRelay() {
    m_bUseRelay = IsDlgButtonChecked(IDC_PRX_USE_RELAY) ? 1 : 0;
    EnableGeneral(!m_bUseRelay);
    EnableRelay(m_bUseRelay);
    // The box is cleared directly, and CheckDlgButton sends no click, so OnUseProxy does not run
    // and undo the field states set above. m_bUseProxy keeps its old value until the next
    // UpdateData(TRUE).
    if (m_bUseRelay)
        CheckDlgButton(IDC_PRX_USE, BST_UNCHECKED);
    SetModified();
}

void CProxyPage::OnUseProxy() {
    m_bUseProxy = IsDlgButtonChecked(IDC_PRX_USE) ? 1 : 0;
    EnableGeneral(m_bUseProxy);
    EnableRelay(!m_bUseProxy);
    if (m_bUseProxy)
        CheckDlgButton(IDC_PRX_USE_RELAY, BST_UNCHECKED);
    SetModified();
}

void CProxyPage::OnTypeChange() {
    CString type;
    const int selection = m_cmbType.GetCurSel();
    // Without a selection GetCurSel() gives -1 and the type stays empty. That counts as different
    // from SOCKS4, so the user and password fields stay enabled, as they do for SOCKS5 and HTTP.
    if (selection >= 0)
        m_cmbType.GetLBText(selection, type);
    const BOOL credentials = type.str() != "SOCKS4";
    for (int id : {IDC_PRX_USER, IDC_PRX_PASS}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(credentials);
    }
    SetModified();
}

void CProxyPage::OnTextChange() {
    if (m_ready)
        SetModified();
}

HBRUSH CProxyPage::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
    // The help text alone gets the red colour. Its background mode is transparent, so the returned
    // brush shows behind the letters; other controls keep the colours of the base class.
    if (wnd && wnd->GetDlgCtrlID() == IDC_PRX_HELP) {
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(kHelpColour);
        return m_helpBrush;
    }
    return CXTResizePropertyPage::OnCtlColor(dc, wnd, ctlColor);
}

// OK and Apply do the same work: the values go to the store and proxy.cfg.
void CProxyPage::Store() {
    // Takes the members as they are, so UpdateData(TRUE) must have succeeded beforehand. The type
    // index is the exception, being read from the combo box itself, which therefore must still
    // exist.
    MCP::Event* store = CProxyConfig::getInstance()->getSettings();
    store->setInt("use_velmora_proxy", m_bUseRelay);
    store->setInt("use_proxy", m_bUseProxy);
    store->setInt("velmora_proxy_port", m_nRelayPort);
    store->setString("velmora_proxy_server", m_strRelayServer);
    // The index is saved beside the text: while the box keeps the order of adding, SOCKS5 is 0,
    // SOCKS4 is 1 and HTTP is 2. Without a selection it is -1.
    store->setInt("proxy_type_flag", m_cmbType.GetCurSel());
    store->setString("proxy_type", m_strProxyType);
    store->setString("proxy_host", m_strProxyHost);
    store->setInt("proxy_port", m_nProxyPort);
    store->setString("proxy_user", m_strProxyUser);
    store->setString("proxy_pass", m_strProxyPassword);
    CProxyConfig::getInstance()->write();
}

void CProxyPage::OnOK() {
    Store();
    CXTResizePropertyPage::OnOK();
}

BOOL CProxyPage::OnApply() {
    // A refused field stops here, before the base class goes on to OnOK() and so to Store(); a bad
    // port thus leaves the store unchanged.
    if (!UpdateData(TRUE))
        return FALSE;
    return CXTResizePropertyPage::OnApply();
}
