// The Reply page of the account settings sheet: the e-mail addresses to
// which the server forwards received faxes (at most 6) and the SMS number it
// notifies, both kept on the server and changed by "updatefaxuser" with the
// server's confirmation; and the two notification sounds of the client, kept
// in the account store and saved at once. One command waits at a time, with
// Add, Delete and Set disabled.
#pragma once

#include <string>
#include <vector>

#include "client/resources/SettingsIds.h"
#include "client/shell/settings/ServerWait.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CAccountRcvMailPage : public CXTResizePropertyPage, public ClientEventListener {
    DECLARE_DYNCREATE(CAccountRcvMailPage)
  public:
    CAccountRcvMailPage();
    ~CAccountRcvMailPage() override;
    enum { IDD = IDD_ACCOUNT_REPLY_PAGE };
    static constexpr int kMaxAddresses = 6;

    int onDisconnect() override { return 1; }
    // Link thread.
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event*) override { return -1; }

    // The addresses as last confirmed, joined by ",".
    std::string m_strConfirmedList;
    CString m_strRcvFaxSound;
    CString m_strReplySound;
    CString m_strAddress;
    CString m_strRcvFaxSoundLabel = "接收传真提示音:";
    CString m_strReplySoundLabel = "回执提示音:";
    CString m_strAddressLabel = "转发邮箱地址:";
    CString m_strSmsLabel = "短信通知地址:";
    CString m_strSms;
    int m_bSound = 0;
    CString m_strHelp;
    // The mail-receiving account: filled by the command, never shown, read
    // back or stored.
    CString m_strPop3Host;
    int m_nPop3Port = 110;
    CString m_strPop3User;
    CString m_strPop3Password;
    CString m_strPop3EMail;

  protected:
    enum Operation { kDelete = 0, kAdd = 1, kSms = 2 };

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnAddEmail();
    void OnDeleteEmail();
    void OnSetSms();
    void OnBrowseRcvFaxSound();
    void OnBrowseReplySound();
    void OnNotifySoundCheck();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    bool BrowseSound(CString& path);
    void SaveSounds(const char* rcvFax, const char* reply);
    void Report(const settings::ServerWait::Result& result);
    void EnableButtons(BOOL enable);
    void SetAnchors();
    std::vector<std::string> Entries() const;
    void ShowEntries(const std::vector<std::string>& entries);

    settings::ServerWait m_wait;
    CBrush m_helpBrush;
    CButton m_btnSet;
    CStatic m_stcHelp;
    CEdit m_editSms;
    CEdit m_editAddress;
    CButton m_chkSound;
    CEdit m_editReplySound;
    CEdit m_editRcvFaxSound;
    CButton m_grpSms;
    CButton m_grpSound;
    CButton m_btnDelete;
    CButton m_btnBrowseReply;
    CButton m_btnBrowseRcvFax;
    CButton m_btnAdd;
    CListBox m_lstAddresses;

    DECLARE_MESSAGE_MAP()
};
