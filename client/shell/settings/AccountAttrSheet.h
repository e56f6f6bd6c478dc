// The account settings sheet: five pages (user, page header, reply and
// notification, proxy, fax forwarding) in one resizable, modal sheet whose
// caption "帐户属性" other windows find it by.
#pragma once

#include "client/shell/settings/AccountAttrPage.h"
#include "client/shell/settings/AccountFaxInfoPage.h"
#include "client/shell/settings/AccountRcvMailPage.h"
#include "client/shell/settings/FaxTransferPage2.h"
#include "client/shell/settings/ProxyPage.h"
#include "platform/mfc/ResizePropertySheet.h"

class CAccountAttrSheet : public CXTResizePropertySheet {
    DECLARE_DYNAMIC(CAccountAttrSheet)
  public:
    CAccountAttrSheet(LPCSTR caption, CWnd* parent = nullptr, UINT startPage = 0);
    CAccountAttrSheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0);
    ~CAccountAttrSheet() override;

    // Members in this order; the tabs come in the order of AddPages.
    CAccountAttrPage m_userPage;
    CAccountRcvMailPage m_replyPage;
    CAccountFaxInfoPage m_headerPage;
    CProxyPage m_proxyPage;
    CFaxTransferPage2 m_forwardPage;

  protected:
    void AddPages();
    BOOL OnInitDialog() override;
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};
