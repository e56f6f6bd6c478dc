// The client's main window: the frame of the single-document template. One
// object holds two halves. The frame half (frame/) builds the window, its
// bars and splitter panes, shows the status texts, runs the commands, notices
// and themes and keeps the list of window threads. The session half
// (session/) keeps the one session with the fax server, dispatches what the
// server sends and fetches the announced faxes.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "client/shell/AnimateTray.h"
#include "client/shell/TaskbarNotifier.h"
#include "foundation/core/ThreadIf.h"
#include "foundation/core/Timer.h"
#include "foundation/core/VMutex.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Frame.h"

class CWinThread;
class CView;
class FolderTreePane;
class CBrowserView;
class XStatusBar;
namespace MCP {
class Event;
}

// Window timers of the main window.
#define TIMER_TRAYANIMATE 1000
#define TIMER_LOGINTIMEOUT 2000
#define TIMER_STARTSESSION 3000
#define TIMER_RETRYLOGIN 4000

class CMainFrame : public CFrameWnd, public ClientEventListener, public ThreadIf {
    DECLARE_DYNCREATE(CMainFrame)
  public:
    CMainFrame();
    // Writes the theme to the profile. Stops a running session thread first:
    // its body uses this object.
    ~CMainFrame() override;

    // --- frame half: panes (window thread; null until every pane exists) ---
    // The fax list ("CDrelo1View"), the folder tree ("CLeftView") and the
    // attachment list ("CAttachFileView") in their places, null when the
    // place holds another class; the attachment list is null also while its
    // column is hidden.
    CView* GetListView();
    FolderTreePane* GetLeftView();
    CView* GetAttachFileView();
    // The web pane when it stands in the preview place.
    CBrowserView* GetBrowserView();
    // The pane in the preview place and the one below the folder tree;
    // null until the panes exist.
    CWnd* GetPreviewPlace();
    CWnd* GetPortalPane();
    void HideAttachPane();
    void ShowAttachPane();
    int ShowBrowserPane();
    int ShowFaxContentPane();
    void SetCaptionText(LPCSTR text, HICON icon);
    void HideNavigationPanes();
    void RestoreNavigationPanes();
    int CreateCaptionBar();
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    BOOL ArePanesCreated() const { return m_panesCreated; }

    // --- frame half: status texts (window thread; nothing before the bar) ---
    void SetMessagePaneText(LPCSTR text);
    void SetStatePaneText(LPCSTR text);
    void SetAccountPaneText(LPCSTR number);
    void SetFaxStatePaneText(LPCSTR text);
    void SetAddressPaneText(LPCSTR text);
    void SetAddressPaneText(int number);
    // The state's text (61528 online, 61529 login failed, 61527 otherwise),
    // kept in a member until the next call.
    LPCSTR GetStateText(int state);
    // Shows the state in pane 1 and hands it to the tray as the icon index.
    // Window thread; other threads post WM_SETONLINESTATE instead.
    void SetOnlineState(int state);
    int GetOnlineState() const { return m_onlineState; }
    // Null until the window is created.
    XStatusBar* GetStatusBar() { return m_wndStatusBar.get(); }
    CAnimateTray& GetTray() { return m_tray; }
    CTaskbarNotifier& GetNotifier() { return m_notifier; }

    // --- frame half: window threads (any thread) ---
    void AddUiThread(CWinThread* thread);
    // Closes every listed thread's main window, tells the thread to end and
    // waits a bounded time for it; empties the list. Window thread.
    void CloseUiThreads();
    int UiThreadCount();

    // --- frame half: notices and themes (window thread) ---
    // The pop-up notice; 1 when a new pop-up opened, 0 when the shown one
    // took the text.
    LRESULT ShowNotice(LPCSTR text, int height);
    void SetTheme(int theme);
    int GetTheme() const { return m_theme; }
    int GetCustomThemeKind() const { return m_customThemeKind; }
    void RefreshBoxViews();
    // What the frame does on a close with the layout saved or not (the tray's
    // exit).
    void CloseFrame(bool saveLayout);

    UINT m_hBroadCastHandle = 0;

    // ===================== session half =====================
    // Written in session/; the frame half only calls these.
    int SessionThread();
    int openFaxServer();
    void closeFaxServer();
    static const char* resolveHost(const char* host);
    int SendLogin();
    const char* computeNetFaxFlag();
    int SendLogout();
    int onDisconnect() override;
    int onReceive(MCP::Event* event) override;
    int onProcess(MCP::Event* event) override;
    // The session's window timers (1000, 2000, 3000, 4000); TRUE when the id
    // was one of them.
    BOOL OnSessionTimer(UINT_PTR id);
    void OnOnline();
    int StartWebLogin();
    LRESULT OnStartLogin(WPARAM wParam, LPARAM lParam);
    LRESULT OnReceive(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddressSync(WPARAM wParam, LPARAM lParam);
    int SendNetAddressSync();
    // The registered message's dispatch, then the class library's.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int addPendingEvent(MCP::Event* event);
    MCP::Event* findPendingEvent(const char* key, long value);
    MCP::Event* frontPendingEvent();
    void popPendingEvent();
    int SendQueryFaxList();
    int SendQueryFax();
    int SendUpdateFax(MCP::Event* event);
    int RunDownloadStep();
    static const char* baseFileName(const char* path);
    int SendUpdateRequest();
    void OnCheckUpdate();
    int showWebFaxService(const char* netFaxNo, const char* phone);
    static const char* md5Text(const char* text);
    int OnWebLoginPage();
    int OnLoginFailedPage();
    void PostAdViewNavigate();
    void RefreshAdView();
    void OnHelpTopics();
    void OnSelfService();
    void OnForum();
    void OnUpdateOnline(CCmdUI* cmdUI);
    void OnUpdateCheckUpdate(CCmdUI* cmdUI);
    void OnUpdateSelfService(CCmdUI* cmdUI);
    void OnUpdateForum(CCmdUI* cmdUI);
    // The account properties (command 32790); its body is the settings'.
    void OnAccountProperties();
    void OnUpdateAccountProperties(CCmdUI* cmdUI);
    int GetAutoReceiveFlag() const { return m_autoReceive; }
    void SetAutoReceiveFlag(int value) { m_autoReceive = value; }

  protected:
    Timer m_connectTimer;
    int m_linkOpened = 0;
    int m_loggedIn = 0;
    int m_loginTries = 0;
    int m_takenOver = 0;
    int m_sessionEnded = 1;
    int m_autoReceive = 0;
    int m_accountCommand = 0;
    int m_trayFirstFrame = 3;
    int m_trayFrameCount = 5;
    int m_trayFrame = 3;
    std::deque<MCP::Event*> m_pendingEvents;
    VMutex m_pendingLock;
    MCP::Event* m_queryList = nullptr;
    int m_queryIndex = 0;
    int m_queryCount = 0;
    int m_queryHasMore = 0;

    void body() override;
    // =================== end of session half ==================

  protected:
    void OnUpdateFrameTitle(BOOL addToTitle);
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnClose();
    void OnExit();
    void OnSize(UINT type, int cx, int cy);
    void OnTimer(UINT_PTR id);
    void OnTrayOpen();
    LRESULT OnShowNoticeMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefreshBoxViews(WPARAM wParam, LPARAM lParam);
    LRESULT OnRefreshListView(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoginOk(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoginFailed(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenAccountProps(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayShow(WPARAM wParam, LPARAM lParam);
    LRESULT OnTrayHide(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetOnlineStateMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetPaneTextMessage(WPARAM wParam, LPARAM lParam);

    // Commands (frame/MainFrameCommands.cpp).
    void OnReceiveFax();
    void OnReceiveFaxNoTask();
    void OnComposeFax();
    void OnSendFax();
    void OnSendOutbox();
    void OnAddressBook();
    void OnSearch();
    void OnSms();
    void OnSealManager();
    void OnAutoReceive();
    void OnThemeCommand(UINT id);
    void OnCustomize();
    void OnUpdateWhileOnline(CCmdUI* cmdUI);
    void OnUpdateAlwaysDisabled(CCmdUI* cmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    void OnUpdateAutoReceive(CCmdUI* cmdUI);
    void OnUpdateThemeCommand(CCmdUI* cmdUI);
    // Starts a window thread of the class named and lists it; null when the
    // class is not there or the thread does not start.
    CWinThread* StartUiThread(const char* className);
    void PostToListView(UINT message);
    LRESULT OnPopupNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
    void SaveCommandBarLayout();
    void SetCustomTheme(int kind);
    void RedrawAfterTheme();

    // Creation steps.
    int CreateTray();
    int CreateStatusBar();
    int CreateCommandBars();
    void CreateNotifier();
    HICON LoadLogoIcon();

    // Frame half members, in the order of the window's description; the
    // toolkit's pieces (splitters, caption, command bars, pop-up) are held
    // in one part of their own.
    struct Parts;
    std::vector<CWinThread*> m_uiThreads;
    VMutex m_uiThreadLock;
    std::unique_ptr<Parts> m_parts;
    CAnimateTray m_tray;
    HICON m_trayIcons[8] = {};
    HICON m_windowIcon = nullptr;
    int m_onlineState = 0;
    char m_stateText[256] = {};
    int m_panesCreated = 0;
    int m_theme = 0;
    FolderTreePane* m_pLeftView = nullptr;
    int m_statusBarCreated = 0;
    std::unique_ptr<XStatusBar> m_wndStatusBar;
    CTaskbarNotifier m_notifier;
    int m_customThemeKind = 1;

    DECLARE_MESSAGE_MAP()
};
