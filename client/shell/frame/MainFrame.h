// The client's main window: the frame of the single-document template. One
// object holds two halves. The frame half (frame/) builds the window, its
// bars and splitter panes, shows the status texts, runs the commands, notices
// and themes and keeps the list of window threads. The session half
// (session/) keeps the one session with the fax server, dispatches what the
// server sends and fetches the announced faxes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/addressbook/voice/Pipe.h"
#include "client/shell/AnimateTray.h"
#include "client/shell/TaskbarNotifier.h"
#include "client/shell/session/SessionTimer.h"
#include "foundation/core/ThreadIf.h"
#include "foundation/core/Timer.h"
#include "foundation/core/VMutex.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/CommandBars.h"

class CWinThread;
class CView;
class FolderTreePane;
class CBrowserView;
class CXTPPaintManager;
class CXTPSplitterWnd;
class CXTCaption;
class CXTPPopupControl;
struct XTP_COMMANDBARS_CREATECONTROL;
class XStatusBar;
namespace MCP {
class Event;
}

// Window timers of the main window.
#define TIMER_TRAYANIMATE 1000
#define TIMER_LOGINTIMEOUT 2000
#define TIMER_STARTSESSION 3000
#define TIMER_RETRYLOGIN 4000

// The five splitters of the main window, for CMainFrame::GetSplitter.
enum FrameSplitter {
    kRootSplitter = 0,
    kNavigationSplitter,
    kWorkSplitter,
    kPreviewSplitter,
    kContentSplitter,
};

class CMainFrame : public CXTPFrameWnd, public ClientEventListener, public ThreadIf {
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
    // The toolkit's pieces of the window, for the panes and for tests.
    CXTPSplitterWnd* GetSplitter(int which);
    CXTCaption* GetCaptionBar();
    CXTPToolBar* GetPictureToolBar() const { return m_pictureToolBar; }
    CXTPPopupControl* GetNoticePopup();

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
    // Lets the account properties enable their command (any thread).
    void SetAccountCommandFlag() { m_accountCommand = 1; }
    int IsLoggedIn() const { return m_loggedIn; }
    int IsTakenOver() const { return m_takenOver; }
    size_t PendingCountForTesting();
    // Passes of the session thread so far, and whether it runs.
    long SessionPassesForTesting() const { return m_sessionPasses; }
    bool SessionRunningForTesting() const { return m_sessionStarted != 0; }

  protected:
    // Written by the window, session and link threads.
    SessionTimer m_connectTimer;
    std::atomic<int> m_linkOpened{0};
    std::atomic<int> m_loggedIn{0};
    std::atomic<int> m_loginTries{0};
    std::atomic<int> m_takenOver{0};
    std::atomic<int> m_sessionEnded{1};
    std::atomic<int> m_autoReceive{0};
    std::atomic<int> m_accountCommand{0};
    std::atomic<int> m_sessionStarted{0};
    std::atomic<long> m_sessionPasses{0};
    // Window thread only.
    int m_trayFirstFrame = 3;
    int m_trayFrameCount = 5;
    int m_trayFrame = 3;
    std::deque<MCP::Event*> m_pendingEvents;
    VMutex m_pendingLock;
    MCP::Event* m_queryList = nullptr;
    int m_queryIndex = 0;
    int m_queryCount = 0;
    int m_queryHasMore = 0;
    int m_queryConfirmed = 0;    // faxes of the current list confirmed
    std::string m_queryAwaited;  // the fax the chain waits for; "" none
    // Session thread only: the failures of the first entry's steps.
    int m_stepFailures = 0;
    // The session thread's pauses, which a stop ends early.
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseEnded;
    // False when the thread is asked to stop.
    bool SessionPause(int64_t ms);
    // The texts the session posted to this window and not yet handled:
    // freed with the window when its messages can no longer come.
    std::mutex m_postedMutex;
    std::set<char*> m_postedTexts;
    bool PostOwnedText(UINT message, const std::string& text, LPARAM lParam);
    // Takes the posted copy back; false when it is not (or no longer) one.
    bool TakePosted(char* text);
    void FreeSessionLeftovers();

    void body() override;
    // Ends the session thread: its pauses end at once.
    void kill() override;

    // Helpers of the session half (session/).
    int InvokeId() const;
    // A notice from any thread: the text is copied and the copy goes with
    // the post. SendNotice is the window thread's, with the text as it is.
    void PostNotice(const char* text, int height = 0);
    void SendNotice(const char* text);
    void ShowLostLinkPanes();
    void OnStartSessionTimer();
    void OnLoginTimeoutTimer();
    void RunSessionPass();
    bool ConnectStep();
    void DispatchEvent(MCP::Event* event, bool* handedOn, LRESULT* result);
    void OnLoginAnswer(MCP::Event* event);
    void OnShutdown();
    void OnUpdateLast();
    LRESULT OnNetAddressEvent(MCP::Event* event);
    LRESULT OnQueryFaxListAnswer(MCP::Event* event);
    LRESULT OnQueryFaxAnswer(MCP::Event* event);
    LRESULT OnUpdateFaxAnswer(MCP::Event* event);
    void OnFaxReply(MCP::Event* event);
    void OnFaxAnnounced(MCP::Event* event);
    void OnUpdateAnswer(MCP::Event* event);
    void OnDownloadResult(MCP::Event* event, bool succeeded);
    LRESULT OnDroppedFax(WPARAM wParam);
    void OnRegisteredMessage(WPARAM wParam, LPARAM lParam);
    void PlayNotifySound(const std::string& file, const char* what);
    bool IsAwaitedFax(MCP::Event* answer);
    void ContinueQueryChain();
    int RunFetchStep(MCP::Event* entry);
    int RunUpdateStep(MCP::Event* entry);
    void StartFile(MCP::Event* entry, bool update);
    void FileFetched(MCP::Event* entry);
    void ApplyUpdate(MCP::Event* entry);
    // Pops and frees the first entry; an entry the server will not confirm
    // lets the query chain go on.
    void ReleaseFront(MCP::Event* entry, bool confirmSent);
    void OpenAccountPage(const std::string& pageUrl, const char* failure);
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
    void OnUpdateWhileOnline(CCmdUI* cmdUI);
    void OnUpdateAlwaysDisabled(CCmdUI* cmdUI);
    void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    void OnUpdateAutoReceive(CCmdUI* cmdUI);
    void OnUpdateThemeCommand(CCmdUI* cmdUI);
    // Starts a window thread of the class named and lists it; null when the
    // class is not there or the thread does not start.
    CWinThread* StartUiThread(const char* className);
    void PostToListView(UINT message);
    // Shows the text in the pane; from another thread as a posted copy.
    void ShowPaneText(int pane, const std::string& text);
    LRESULT OnPopupNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysColorChangeMessage(WPARAM wParam, LPARAM lParam);
    void SaveCommandBarLayout();
    // Installs the theme object as the toolkit's custom paint theme (the
    // toolkit owns it from then on).
    void SetCustomTheme(CXTPPaintManager* theme);
    // The toolkit's customisation sheet over the command bars, modal.
    void OnCustomize();
    LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam);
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
    CXTPToolBar* m_pictureToolBar = nullptr;
    int m_onlineState = 0;
    char m_stateText[256] = {};
    int m_panesCreated = 0;
    int m_theme = 0;
    FolderTreePane* m_pLeftView = nullptr;
    int m_statusBarCreated = 0;
    std::unique_ptr<XStatusBar> m_wndStatusBar;
    CTaskbarNotifier m_notifier;
    // Plays the account's receive and reply sounds.
    CPipe m_pipe;
    int m_customThemeKind = 1;

    DECLARE_MESSAGE_MAP()
};
