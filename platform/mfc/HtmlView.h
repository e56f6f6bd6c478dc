// The class library's HTML view as a model of the embedded browser: it keeps
// the address it shows, the one it is loading, its history and the counts of
// its reloads; it renders nothing. A navigation asks OnBeforeNavigate2 first
// (which may cancel it), then loads until the page completes: a test (or a
// page of its own) completes it with completeNavigationForTesting, which
// enters it in the history and calls OnNavigateComplete2 and
// OnDocumentComplete. Addresses longer than kMaxAddress are refused: the
// navigation does not start.
//
// Window thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/mfc/Frame.h"

// Reload levels of Refresh2.
#define REFRESH_NORMAL 0
#define REFRESH_IFEXPIRED 1
#define REFRESH_COMPLETELY 3

class CHtmlView : public CView {
    DECLARE_DYNCREATE(CHtmlView)
  public:
    static constexpr size_t kMaxAddress = 409599;

    CHtmlView() = default;

    // Starts loading the address (after OnBeforeNavigate2 let it).
    void Navigate(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr,
                  LPCSTR headers = nullptr);
    void Navigate2(LPCSTR url, DWORD flags = 0, LPCSTR targetFrame = nullptr,
                   LPCSTR headers = nullptr) {
        Navigate(url, flags, targetFrame, headers);
    }
    void GoBack();
    void GoForward();
    void GoHome();
    void Stop();
    void Refresh();
    void Refresh2(int level);

    // The page shown (empty before the first page completed).
    CString GetLocationURL() const { return CString(m_location.c_str()); }
    BOOL GetBusy() const { return m_loading; }
    // Where GoHome goes ("about:blank" unless set).
    void SetHomePage(LPCSTR url) { m_home = url ? url : ""; }

    // Events, as the browser raises them.
    virtual void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, LPCSTR headers,
                                   BOOL* cancel);
    virtual void OnNavigateComplete2(LPCSTR url);
    virtual void OnDocumentComplete(LPCSTR url);

    // --- for tests: the browser's side ---
    // The page being loaded finishes; FALSE when nothing is loading.
    BOOL completeNavigationForTesting();
    // The page itself moves to an address (a link, a script, a redirect):
    // the same events as Navigate.
    void navigateFromPageForTesting(LPCSTR url);
    const std::string& pendingForTesting() const { return m_pending; }
    int refreshCountForTesting() const { return m_refreshes; }
    int lastRefreshLevelForTesting() const { return m_lastRefreshLevel; }
    const std::vector<std::string>& backListForTesting() const { return m_back; }
    const std::vector<std::string>& forwardListForTesting() const { return m_forward; }

  protected:
    void OnDraw(CDC* dc) override;

  private:
    enum class Move { fresh, back, forward };
    void start(const char* url, DWORD flags, const char* target, const char* headers, Move move);

    std::string m_location;
    std::string m_pending;
    Move m_pendingMove = Move::fresh;
    bool m_loading = false;
    std::vector<std::string> m_back;
    std::vector<std::string> m_forward;
    std::string m_home = "about:blank";
    int m_refreshes = 0;
    int m_lastRefreshLevel = -1;
};

// The toolkit's HTML view: the same browser.
class CXTHtmlView : public CHtmlView {
    DECLARE_DYNCREATE(CXTHtmlView)
};
