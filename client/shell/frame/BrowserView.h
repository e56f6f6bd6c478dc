// The web pane in the preview place: the web login page, the web fax
// service, the self-service and forum pages and the HTML bodies of faxes.
// A web login completes here: the pane recognises the success address,
// makes the identity in it the default account's fax user and asks the
// main window to log in. Window thread.
#pragma once

#include <string>

#include "platform/mfc/HtmlView.h"

class CBrowserView : public CXTHtmlView {
    DECLARE_DYNCREATE(CBrowserView)
  public:
    CBrowserView();
    void OnInitialUpdate() override {}
    void OnDocumentComplete(LPCSTR url) override;

    // The value after the first "=" following the first place the key
    // occurs anywhere in the address, without "=" signs, up to "&"; empty
    // when the key does not occur. Valid until the next call.
    const char* GetUrlParam(const char* address, const char* key);
    // A login address: the identity it carries becomes the default account's
    // FaxUser and the web login starts.
    void ParseLoginUrl(const char* address);
    const char* GetLoginAddress() const { return m_loginAddress.c_str(); }

  protected:
    LRESULT OnStartLogin(WPARAM wParam, LPARAM lParam);
    void OnBack();
    void OnForward();
    void OnStop();
    void OnRefresh();
    void OnHome();
    void OnUpdateWhileOnline(CCmdUI* cmdUI);
    void OnUpdateAlways(CCmdUI* cmdUI);

    // Bounded like the platform's buffers: 409600 and 1024 bytes.
    std::string m_loginAddress;
    std::string m_paramValue;
    DECLARE_MESSAGE_MAP()
};
