// The proxy page of the account settings sheet: the general proxy (HTTP,
// SOCKS4 or SOCKS5 with host, port, user and password) and the hidden group
// of the operator's own relay. Values come from the proxy settings store and
// go back to it, and to proxy.cfg, on OK and Apply; the session uses them at
// its next connection.
#pragma once

#include "client/resources/SettingsIds.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CProxyPage : public CXTResizePropertyPage {
    DECLARE_DYNCREATE(CProxyPage)
  public:
    CProxyPage();
    ~CProxyPage() override;
    enum { IDD = IDD_PROXY_PAGE };

    int m_bUseRelay = 0;
    int m_bUseProxy = 0;
    int m_nRelayPort = 0;
    CString m_strRelayServer;
    CString m_strProxyType;
    CString m_strProxyHost;
    int m_nProxyPort = 0;
    CString m_strProxyUser;
    // The proxy password in clear, for the time the sheet is open.
    CString m_strProxyPassword;
    CString m_strHelp;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnApply() override;
    void OnUseRelay();
    void OnUseProxy();
    void OnTypeChange();
    void OnTextChange();
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);

    void EnableGeneral(BOOL enable);
    void EnableRelay(BOOL enable);
    void Store();

    CComboBox m_cmbType;
    CBrush m_helpBrush;
    // Set once the page shows its values: the texts it puts in at opening
    // are no change of the user's.
    bool m_ready = false;

    DECLARE_MESSAGE_MAP()
};
