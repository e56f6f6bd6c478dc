// The portal pane below the folder tree: the operator's portal page for the
// logged-in user, loaded after each login and reloaded when the mailboxes
// change. Window thread.
#pragma once

#include "platform/mfc/HtmlView.h"

class CAdView : public CHtmlView {
    DECLARE_DYNCREATE(CAdView)
  public:
    CAdView() = default;
    void OnInitialUpdate() override {}
    BOOL IsNavigated() const { return m_navigated; }

  protected:
    // WM_ADVIEWNAVIGATE: AdUrl with the user's identity.
    LRESULT OnAdViewNavigate(WPARAM wParam, LPARAM lParam);
    // WM_REFRESHADVIEW: a reload once a page was asked for.
    LRESULT OnRefreshAdView(WPARAM wParam, LPARAM lParam);

    int m_navigated = 0;
    DECLARE_MESSAGE_MAP()
};
