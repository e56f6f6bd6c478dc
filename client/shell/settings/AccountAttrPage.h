// The User page of the account settings sheet: user type, the parts of the
// login id, the password, the extension mode, the fax page mode of the
// virtual printer and the access lock of the account's mailboxes. Labels and
// the fields shown follow the edition and the user type. The account
// properties command fills and reads the members directly; the page itself
// reads the access lock, proxy and fax server values when it opens and
// writes the fax page mode to Lorvane.ini at once.
#pragma once

#include "client/resources/SettingsIds.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CAccountAttrPage : public CXTResizePropertyPage {
    DECLARE_DYNCREATE(CAccountAttrPage)
  public:
    CAccountAttrPage();
    ~CAccountAttrPage() override;
    enum { IDD = IDD_ACCOUNT_USER_PAGE };

    BOOL IsPasswordChanged() const { return m_bPasswordChanged; }
    // The login id the fields compose for the configured edition.
    std::string ComposedLoginId() const;

    int m_bPasswordChanged = 0;
    int m_nServerIndex = 0;
    // 0 the business account ("Lumivex"), 1 a mobile number.
    int m_nUserType = 0;

    CComboBox m_cmbUserType;
    CEdit m_editEnterprise;
    CEdit m_editArea;
    CButton m_chkHidden;
    CButton m_chkExternType;
    CStatic m_stcEnterpriseLabel;
    CButton m_chkEnableAccess;
    CEdit m_editAccessPassword;
    CEdit m_editProxyPort;
    CButton m_grpFaxMode;
    CStatic m_stcPasswordLabel;
    CStatic m_stcUserLabel;
    CEdit m_editPassword;
    CEdit m_editUser;
    CEdit m_editProxyServer;
    CButton m_chkUseProxy;
    CComboBox m_cmbServer;
    CButton m_btnChangePassword;
    CButton m_chkDefault;

    // Hidden mail fields: filled by the command, never shown or stored.
    CString m_strFaxEMail;
    CString m_strReplyEMail;
    CString m_strSmtpHost;
    int m_nSmtpPort = 25;
    CString m_strSmtpPassword;
    CString m_strSmtpUser;
    CString m_strFaxEMailLabel = "传真服务器地址：";
    CString m_strReplyLabel = "传真回复地址：";
    CString m_strSmtpHostLabel = "SMTP服务器地址：";
    CString m_strSmtpPortLabel = "SMTP服务端口：";
    CString m_strSmtpUserLabel = "SMTP用户：";
    CString m_strSmtpPasswordLabel = "口令：";

    CString m_strUser;
    // The account password in clear, for the time the sheet is open.
    CString m_strPassword;
    CString m_strUserLabel = "网络传真号：";
    CString m_strPasswordLabel = "口令：";
    CString m_strDirectoryLabel = "存放路径：";
    CString m_strDirectory;
    int m_bDefault = 0;
    CString m_strServerLabel = "网络传真服务器：";
    CString m_strServer;
    CString m_strProxyServer;
    int m_bUseProxy = 0;
    int m_nProxyPort = 9000;
    CString m_strEnterprise;
    CString m_strArea;
    CString m_strEnterpriseLabel;
    CString m_strAreaLabel;
    CString m_strAccessPassword;
    CString m_strAccessLabel;
    int m_bEnableAccess = 0;
    int m_bExternType = 0;
    CString m_strUserTypeLabel = "账号类型";

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnKillActive() override;
    void OnFineMode();
    void OnNormalMode();
    void OnEnableAccess();
    void OnExternType();
    void OnUserTypeChange();
    void OnUserChange() {}

    void FillServerList();
    void ApplyOpeningRules();
    void ApplyBusinessRules(bool onChange);
    void ApplyMobileRules();
    void EnableControls(std::initializer_list<int> ids, BOOL enable);
    void HideControls(std::initializer_list<int> ids);
    void SetAnchors();

    DECLARE_MESSAGE_MAP()
};
