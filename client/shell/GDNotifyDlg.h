// The operator's notice dialog, shown once to users of one edition at
// login, with a link to the notice page on the operator's web server; and
// the dialogs the client has but never shows.
#pragma once

#include <string>

#include "client/resources/ResourceIds.h"
#include "client/shell/LabelEx.h"
#include "platform/mfc/Mfc.h"

class CGDNotifyDlg : public CDialog {
    DECLARE_DYNAMIC(CGDNotifyDlg)
  public:
    explicit CGDNotifyDlg(CWnd* parent = nullptr);
    enum { IDD = IDD_GDNOTIFY };

    CLabelEx m_linkLabel;
    CStatic m_stcRemark;
    CString m_strNotice;

    // The address the link opens: the notice page on the operator's web
    // server, whose host is the setting Settings/NoticeHost of the
    // application's profile.
    static std::string NoticePageUrl();
    static constexpr const char* kDefaultNoticeHost = "www.lumivex.example";

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnLinkClicked();

    CFont m_remarkFont;

    DECLARE_MESSAGE_MAP()
};

// Dialogs the client constructs at most and never shows; no behaviour.
class CUserAttrDlg : public CDialog {
  public:
    explicit CUserAttrDlg(CWnd* parent = nullptr) : CDialog(IDD_USERATTR, parent) {}
    enum { IDD = IDD_USERATTR };
};

class CWaitDlg : public CDialog {
  public:
    explicit CWaitDlg(CWnd* parent = nullptr) : CDialog(IDD_WAIT, parent) {}
    enum { IDD = IDD_WAIT };
};

class CLoginDlg : public CDialog {
  public:
    explicit CLoginDlg(CWnd* parent = nullptr) : CDialog(IDD_LOGIN, parent) {}
    enum { IDD = IDD_LOGIN };
};
