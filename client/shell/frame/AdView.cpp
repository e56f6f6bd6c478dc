/*
 * Two window messages drive the pane. One builds the portal address from the settings, the account
 * store and the application and navigates to it; the other reloads the page, but does nothing
 * until a navigation has set m_navigated.
 */
#include "client/shell/frame/AdView.h"

#include "client/shell/AccountHelp.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"

IMPLEMENT_DYNCREATE(CAdView, CHtmlView)

// clang-format off
BEGIN_MESSAGE_MAP(CAdView, CHtmlView)
    ON_MESSAGE(WM_ADVIEWNAVIGATE, OnAdViewNavigate)
    ON_MESSAGE(WM_REFRESHADVIEW, OnRefreshAdView)
END_MESSAGE_MAP()
// clang-format on

LRESULT CAdView::OnAdViewNavigate(WPARAM, LPARAM) {
    SysConfig* config = SysConfig::getInstance();
    const std::string adUrl = config->getAdUrl();
    // Without a portal address m_navigated stays 0, so later refresh messages do nothing either.
    if (adUrl.empty())
        return 1;
    std::string user;
    CAccountHelp::getInstance()->getFaxUser(user);
    // The values go as they stand: the portal reads them unescaped.
    const std::string url = adUrl + "?sysid=" + config->getSysId() +
                            "&netfaxno=" + theApp.getNetFaxNo() + "&userid=" + user;
    Navigate(url.c_str());
    m_navigated = 1;
    return 1;
}

LRESULT CAdView::OnRefreshAdView(WPARAM, LPARAM) {
    if (m_navigated)
        Refresh2(2);
    return 1;
}
