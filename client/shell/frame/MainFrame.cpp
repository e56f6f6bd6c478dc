// The main window's life: construction, creation of its bars, tray icon and
// notifier, the first timers, showing and hiding, closing and exiting.
#include "client/shell/frame/MainFrame.h"

#include <strings.h>

#include "client/resources/FrameIds.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/PrivateMessages.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/FrameLog.h"
#include "client/shell/frame/FrameParts.h"
#include "client/shell/frame/StatusBar.h"
#include "foundation/core/Event.h"
#include "foundation/link/AgentHelp.h"
#include "platform/mfc/LoadImage.h"
#include "platform/mfc/Resources.h"

IMPLEMENT_DYNCREATE(CMainFrame, CXTPFrameWnd)

namespace {

// Tray icons after the offline and online ones, in their slots 2 to 7.
constexpr UINT kTrayIconIds[] = {249, 258, 259, 260, 261, 262};

// The login mode is compared without regard to case and read afresh on each call.
bool isWebMode() {
    return strcasecmp(SysConfig::getInstance()->getLoginMode().c_str(), "web") == 0;
}

}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CMainFrame, CXTPFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChangeMessage)
    ON_MESSAGE(XTPWM_POPUPCONTROL_NOTIFY, OnPopupNotify)
    ON_MESSAGE(WM_XTP_CREATECONTROL, OnCreateControl)
    ON_MESSAGE(WM_SHOWNOTICE, OnShowNoticeMessage)
    ON_MESSAGE(WM_REFRESHBOXVIEWS, OnRefreshBoxViews)
    ON_MESSAGE(WM_REFRESHLISTVIEW, OnRefreshListView)
    ON_MESSAGE(WM_LOGINOK, OnLoginOk)
    ON_MESSAGE(WM_LOGINFAILED, OnLoginFailed)
    ON_MESSAGE(WM_OPENACCOUNTPROPS, OnOpenAccountProps)
    ON_MESSAGE(WM_TRAYNOTIFY, OnTrayNotify)
    ON_MESSAGE(WM_TRAYSHOW, OnTrayShow)
    ON_MESSAGE(WM_TRAYHIDE, OnTrayHide)
    ON_MESSAGE(WM_SETONLINESTATE, OnSetOnlineStateMessage)
    ON_MESSAGE(WM_SETPANETEXT, OnSetPaneTextMessage)
    ON_MESSAGE(WM_SERVEREVENT, OnReceive)
    ON_MESSAGE(WM_ADDRESS_SYNC, OnAddressSync)
    ON_MESSAGE(WM_STARTLOGIN, OnStartLogin)
    ON_COMMAND(ID_SHOW_MAINWINDOW, OnTrayOpen)
    ON_COMMAND(ID_EXIT_FROM_TRAY, OnExit)
    ON_COMMAND(ID_ONLINE, OnOnline)
    ON_UPDATE_COMMAND_UI(ID_ONLINE, OnUpdateOnline)
    ON_COMMAND(ID_RECEIVE_FAX, OnReceiveFax)
    ON_COMMAND(ID_RECEIVE_FAX_NOTASK, OnReceiveFaxNoTask)
    ON_COMMAND(ID_COMPOSE_FAX, OnComposeFax)
    ON_COMMAND(ID_SEND_FAX, OnSendFax)
    ON_COMMAND(ID_SEND_OUTBOX, OnSendOutbox)
    ON_COMMAND(ID_ADDRESS_BOOK, OnAddressBook)
    ON_COMMAND(ID_FAX_SEARCH, OnSearch)
    ON_COMMAND(ID_SMS_NOTICE, OnSms)
    ON_COMMAND(ID_SEAL_MANAGER, OnSealManager)
    ON_COMMAND(ID_AUTO_RECEIVE, OnAutoReceive)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_SELF_SERVICE, OnSelfService)
    ON_COMMAND(ID_FORUM, OnForum)
    ON_COMMAND(ID_CHECK_UPDATE, OnCheckUpdate)
    ON_COMMAND(ID_ACCOUNT_PROPERTIES, OnAccountProperties)
    ON_COMMAND(XTP_ID_CUSTOMIZE, OnCustomize)
    ON_COMMAND_RANGE(ID_THEME_OFFICEXP, ID_THEME_OFFICEXP, OnThemeCommand)
    ON_COMMAND_RANGE(ID_THEME_OFFICE2000, ID_THEME_OFFICE2000, OnThemeCommand)
    ON_COMMAND_RANGE(ID_THEME_OFFICE2003, ID_THEME_OFFICE2003, OnThemeCommand)
    ON_COMMAND_RANGE(ID_THEME_WINXP, ID_THEME_WINXP, OnThemeCommand)
    ON_COMMAND_RANGE(ID_THEME_VS2005, ID_THEME_VS2005, OnThemeCommand)
    ON_COMMAND_RANGE(ID_THEME_BEVEL, ID_THEME_BEVEL, OnThemeCommand)
    ON_COMMAND_RANGE(ID_THEME_FANCY, ID_THEME_FANCY, OnThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_RECEIVE_FAX, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_SEND_FAX, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_SEND_OUTBOX, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_FAX_SEARCH, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI_RANGE(ID_FAX_REPLY, ID_FAX_MOVE, OnUpdateWhileOnline)
    ON_UPDATE_COMMAND_UI(ID_COMPOSE_FAX, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_ADDRESS_BOOK, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_SEAL_MANAGER, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_HELP_TOPICS, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_UNUSED_32788, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_UNUSED_32789, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_UNUSED_32797, OnUpdateAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(ID_RECEIVE_FAX_NOTASK, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(ID_SMS_NOTICE, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(ID_VOICE_NOTICE, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(ID_UNUSED_32787, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(ID_UNUSED_32798, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI_RANGE(ID_ACCOUNT_NEW, ID_ACCOUNT_DELETE, OnUpdateAlwaysDisabled)
    ON_UPDATE_COMMAND_UI(ID_AUTO_RECEIVE, OnUpdateAutoReceive)
    ON_UPDATE_COMMAND_UI(ID_CHECK_UPDATE, OnUpdateCheckUpdate)
    ON_UPDATE_COMMAND_UI(ID_SELF_SERVICE, OnUpdateSelfService)
    ON_UPDATE_COMMAND_UI(ID_FORUM, OnUpdateForum)
    ON_UPDATE_COMMAND_UI(ID_ACCOUNT_PROPERTIES, OnUpdateAccountProperties)
    ON_UPDATE_COMMAND_UI(ID_THEME_OFFICEXP, OnUpdateThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_THEME_OFFICE2000, OnUpdateThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_THEME_OFFICE2003, OnUpdateThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_THEME_WINXP, OnUpdateThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_THEME_VS2005, OnUpdateThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_THEME_BEVEL, OnUpdateThemeCommand)
    ON_UPDATE_COMMAND_UI(ID_THEME_FANCY, OnUpdateThemeCommand)
END_MESSAGE_MAP()
// clang-format on

CMainFrame::CMainFrame() : m_parts(std::make_unique<Parts>()) {
    m_windowIcon = LoadLogoIcon();
    m_trayIcons[0] = vplat::mfc::loadIconResource(247);
    // Slot 1 is the online icon. For one configured name it comes from the program's resources;
    // otherwise logo.ico is loaded a second time, which gives a handle separate from m_windowIcon.
    m_trayIcons[1] = strcasecmp(SysConfig::getInstance()->getName().c_str(), "dantry") == 0
                         ? vplat::mfc::loadIconResource(IDR_MAINFRAME + 1)
                         : LoadLogoIcon();
    // Fills slots 2 to 7, so the array holds the eight icons that CreateTray passes on.
    for (int i = 0; i < 6; ++i) m_trayIcons[2 + i] = vplat::mfc::loadIconResource(kTrayIconIds[i]);
    m_tray.SetMainWindowHidden(0);
    cpLog(LOG_INFO, "CMainFrame::CMainFrame()");
    // The theme is read here, applied in OnCreate once the bars exist, and written back by the
    // destructor. Without a stored value it is 0.
    if (CWinApp* app = AfxGetApp())
        m_theme = static_cast<int>(app->GetProfileInt("Settings", "Theme", 0));
}

CMainFrame::~CMainFrame() {
    // The body uses this object; it must be gone before the members are.
    kill();
    // A window destroyed without its close still ends and frees its threads.
    CloseUiThreads();
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt("Settings", "Theme", m_theme);
    if (m_windowIcon)
        ::DestroyIcon(m_windowIcon);
    // The comparison keeps one handle from being destroyed twice, should both members ever hold
    // the same icon.
    if (m_trayIcons[1] && m_trayIcons[1] != m_windowIcon)
        ::DestroyIcon(m_trayIcons[1]);
}

// logo.ico of the current folder (the program folder) at its own size.
HICON CMainFrame::LoadLogoIcon() {
    // Null when the file cannot be loaded, which is why m_windowIcon is tested before use. The
    // icon is not loaded as a shared one, so the frame owns the handle and has to destroy it.
    return static_cast<HICON>(::LoadImageA(nullptr, "logo.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    cpLog(LOG_INFO, "CMainFrame::OnCreate");
    if (CXTPFrameWnd::OnCreate(cs) == -1)
        return -1;
    // Set before the tray and the bars are made, so the application already knows the window
    // during those steps.
    theApp.setMainWindow(m_hWnd);
    // The steps run in this order and stop at the first failure. Returning -1 makes Windows give
    // up the creation and destroy the window.
    if (!CreateTray() || !CreateStatusBar() || !CreateCommandBars())
        return -1;
    CreateNotifier();
    // Windows gives every program that registers this string the same number, but the number is
    // known only at run time. The message therefore cannot stand in the map above as a constant,
    // and WindowProc dispatches it.
    m_hBroadCastHandle = ::RegisterWindowMessageA("VELMORA");
    // In web mode neither timer starts, as the login begins from the web page. The first argument
    // is the timer's id, not a time: TIMER_STARTSESSION (3000) fires every 2 seconds and
    // TIMER_LOGINTIMEOUT (2000) every 90 seconds until killed.
    if (!isWebMode()) {
        SetTimer(TIMER_STARTSESSION, 2000);
        SetTimer(TIMER_LOGINTIMEOUT, 90000);
    }
    cpLog(LOG_INFO, "OnCreate SetTheme()");
    SetTheme(m_theme);
    cpLog(LOG_INFO, "OnCreate End");
    if (m_windowIcon) {
        SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_windowIcon));
        SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_windowIcon));
    }
    OnUpdateFrameTitle(TRUE);
    return 0;
}

int CMainFrame::CreateTray() {
    const std::string title = SysConfig::getInstance()->getTitle();
    // Mouse events on the icon come back to this window as WM_TRAYNOTIFY, and OnTrayNotify hands
    // them to m_tray. A failure here makes OnCreate fail, so there is no main window without a
    // tray icon.
    if (!m_tray.Create(m_hWnd, IDR_TRAYMENU, title.c_str(), m_trayIcons, 8, 400, WM_TRAYNOTIFY)) {
        AfxMessageBox("Failed to create tray icon", MB_ICONERROR);
        return 0;
    }
    return 1;
}

void CMainFrame::CreateNotifier() {
    m_notifier.Create(this);
    m_notifier.SetSkin(IDB_NOTIFIER_SKIN, -1, -1, -1);
    m_notifier.SetTextFont("Arial", 90, 0, 4);
    m_notifier.SetTextColor(RGB(0, 0, 200), 0);
    // The text area is measured from the skin's size, so the skin must be set first. A skin of 200
    // by 120 gives a rectangle from (10, 40) to (190, 95).
    m_notifier.SetTextRect(10, 40, m_notifier.GetSkinWidth() - 10, m_notifier.GetSkinHeight() - 25);
}

// The argument is ignored: the title is the configured one, without the document name the class
// library would add.
void CMainFrame::OnUpdateFrameTitle(BOOL) {
    SetWindowText(SysConfig::getInstance()->getTitle().c_str());
}

void CMainFrame::OnDestroy() {
    // Cleared only while it still names this window, so a handle set later for another window
    // survives.
    if (theApp.getMainWindow() == m_hWnd)
        theApp.setMainWindow(nullptr);
    // Posts that carry a copy die with the window: their copies are freed.
    MSG msg;
    // The filter takes this one message out of the queue and leaves the rest. Each post owns its
    // event through lParam, and removing it ensures that no handler sees the freed pointer.
    while (::PeekMessageA(&msg, m_hWnd, WM_SERVEREVENT, WM_SERVEREVENT, PM_REMOVE))
        delete reinterpret_cast<MCP::Event*>(msg.lParam);
    // These copies are character arrays, hence delete[] instead of delete.
    while (::PeekMessageA(&msg, m_hWnd, WM_SETPANETEXT, WM_SETPANETEXT, PM_REMOVE))
        delete[] reinterpret_cast<char*>(msg.lParam);
    m_tray.RemoveIcon();
    CXTPFrameWnd::OnDestroy();
}

void CMainFrame::OnSize(UINT type, int cx, int cy) {
    CXTPFrameWnd::OnSize(type, cx, cy);
    // Minimising sends the window to the tray instead of the taskbar; other size changes end with
    // the base class's layout.
    if (type != SIZE_MINIMIZED)
        return;
    ShowWindow(SW_MINIMIZE);
    ShowWindow(SW_HIDE);
    UpdateWindow();
    // The two tray flags are set as an opposite pair here, as in OnTrayShow and OnTrayHide. A new
    // way to show or hide the window has to set both.
    m_tray.SetMainWindowShown(0);
    m_tray.SetMainWindowHidden(1);
}

void CMainFrame::OnTimer(UINT_PTR id) {
    // Ids the session half does not claim go on to the default handling.
    if (OnSessionTimer(id))
        return;
    Default();
}

void CMainFrame::OnTrayOpen() {
    OnTrayShow(0, 0);
}

LRESULT CMainFrame::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    return m_tray.OnTrayNotification(wParam, lParam);
}

LRESULT CMainFrame::OnTrayShow(WPARAM, LPARAM) {
    // The window comes back maximised, whatever size it had before it was hidden.
    ShowWindow(SW_SHOWMAXIMIZED);
    ::SetForegroundWindow(m_hWnd);
    m_tray.SetMainWindowShown(1);
    m_tray.SetMainWindowHidden(0);
    return 1;
}

LRESULT CMainFrame::OnTrayHide(WPARAM, LPARAM) {
    ShowWindow(SW_MINIMIZE);
    ShowWindow(SW_HIDE);
    UpdateWindow();
    m_tray.SetMainWindowShown(0);
    m_tray.SetMainWindowHidden(1);
    return 1;
}

void CMainFrame::OnClose() {
    CloseFrame(true);
}

void CMainFrame::OnExit() {
    CloseFrame(false);
}

// Shared by the window's close and the tray's exit, which differ only in saving the bar layout.
// The layout is saved first, while the bars still exist.
void CMainFrame::CloseFrame(bool saveLayout) {
    if (saveLayout)
        SaveCommandBarLayout();
    AgentHelp* link = AgentHelp::getInstance();
    if (link->isRunning()) {
        // The listeners go first, so the frame is not called back about the link it is ending. The
        // logout has to precede stop, since it needs the running link.
        link->removeAllEventListeners();
        SendLogout();
        link->stop();
    }
    KillTimer(TIMER_TRAYANIMATE);
    KillTimer(TIMER_LOGINTIMEOUT);
    // Bounded: the body checks its shutdown flag every pass.
    kill();
    // Comes after the session thread was told to end. The destructor repeats both calls and then
    // finds the thread list already empty.
    CloseUiThreads();
    // Last, because the base class destroys the window here and the steps above still need it.
    CXTPFrameWnd::OnClose();
}

void CDrelo1App::setStatusText(const char* text) {
    // The cast gives null when there is no main window or it is of another class; the text is then
    // dropped.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        frame->SetMessagePaneText(text);
}

int CDrelo1App::setFrameFlag(int value) {
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd))
        frame->SetAutoReceiveFlag(value);
    // Returns 1 whether or not a frame took the value, so the result does not tell the caller if
    // it was stored.
    return 1;
}
