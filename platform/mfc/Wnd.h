// The class library's window object. A CWnd is attached to one window
// handle; the window's messages reach the object's WindowProc, which looks
// them up in its message map and otherwise hands them to the window's own
// procedure (Default). Objects are made and deleted by their owner; frames
// and views delete themselves after their window is gone (PostNcDestroy).
//
// Threads: a CWnd is used on the thread that owns its window, except the
// calls that only post or read state (PostMessage, KillTimer, GetSafeHwnd).
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CommonControls.h"
#include "platform/mfc/Geometry.h"
#include "platform/mfc/String.h"
#include "platform/user/User.h"

class CDC;
class CFont;
class CMenu;
class CFrameWnd;
class CDataExchange;
class CScrollBar;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
  public:
    CWnd() = default;
    // Destroys the window when it still exists.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }  // NOLINT
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object attached to the handle; for a window without one, a
    // temporary object that lives until the thread is next idle.
    static CWnd* FromHandle(HWND hwnd);
    // The attached object only.
    static CWnd* FromHandlePermanent(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attaches and routes the window's messages through this object; the
    // window's own procedure becomes what Default calls.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // className nullptr: a class of the library's own with the arrow cursor.
    virtual BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, void* createParams = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                  int width, int height, HWND parent, HMENU idOrMenu, void* params = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void* params = nullptr);
    virtual BOOL DestroyWindow();

    // Window procedure of the object: the map first, then Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The window's own handling of the message being handled now.
    LRESULT Default();
    virtual BOOL PreTranslateMessage(MSG* msg);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A child's notification, offered to the child first (reflection).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow() {}
    virtual void PostNcDestroy() {}
    virtual void DoDataExchange(CDataExchange*) {}
    // Moves values between the members and the controls; FALSE (focus on the
    // control) when a control's value is refused.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // State.
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int id);
    CWnd* GetDlgItem(int id) const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* parent);
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    CFrameWnd* GetParentFrame() const;
    CWnd* GetWindow(UINT relation) const;
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL ShowWindow(int cmd);
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    BOOL IsChild(const CWnd* wnd) const;

    // Texts.
    void SetWindowText(LPCSTR text);
    int GetWindowText(LPSTR buffer, int size) const;
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int id, LPCSTR text);
    int GetDlgItemText(int id, LPSTR buffer, int size) const;
    int GetDlgItemText(int id, CString& text) const;
    void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
    UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
    void CheckDlgButton(int id, UINT check);
    UINT IsDlgButtonChecked(int id) const;
    void CheckRadioButton(int firstId, int lastId, int checkId);
    int GetCheckedRadioButton(int firstId, int lastId);
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;

    // Messages and timers.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL deep = TRUE);

    // Geometry.
    void GetClientRect(LPRECT rect) const;
    void GetWindowRect(LPRECT rect) const;
    void ClientToScreen(LPPOINT pt) const;
    void ClientToScreen(LPRECT rect) const;
    void ScreenToClient(LPPOINT pt) const;
    void ScreenToClient(LPRECT rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow(CWnd* alternateOwner = nullptr);
    void BringWindowToTop();
    BOOL SetForegroundWindow();

    // Focus, capture, painting.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE);
    void ValidateRect(LPCRECT rect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT rect = nullptr, HRGN region = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    // The window's shape: only the region's points are the window's (the
    // region belongs to the window from now on; nullptr: the whole
    // rectangle again).
    int SetWindowRgn(HRGN region, BOOL redraw);
    int GetWindowRgn(HRGN region) const;
    // WM_SETREDRAW: the windows that take it (the list control) stop marking
    // changes for painting until it is turned back on.
    void SetRedraw(BOOL redraw = TRUE);

    // Font, icon, menu.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const;
    HICON SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const;
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* menu);
    void DrawMenuBar() {}

    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = 0);

    // Handlers of window messages; each does what the window itself does.
    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    void OnTimer(UINT_PTR id);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnShowWindow(BOOL show, UINT status);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnRButtonDblClk(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
    void OnContextMenu(CWnd* wnd, CPoint point);
    void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnEnable(BOOL enable);
    void OnCaptureChanged(CWnd* wnd);
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu);
    void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);

    // The current message of this thread's innermost WindowProc.
    static const MSG* GetCurrentMessage();

    // For the temporary wrappers of FromHandle.
    void attachTemporary(HWND hwnd) { m_hWnd = hwnd; }
    void detachTemporary() { m_hWnd = nullptr; }

  protected:
    // The window procedure to call for messages the map does not handle.
    WNDPROC m_pfnSuper = nullptr;
    HRGN m_windowRegion = nullptr;

    DECLARE_MESSAGE_MAP()
    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
};

// The window procedure of every class of the library (AfxRegisterWndClass).
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// The bar that sent a WM_HSCROLL or WM_VSCROLL (its lParam): the CScrollBar
// made over it, or nullptr for a window's own bars and bars without one.
CScrollBar* AfxScrollBarFromHandle(HWND hwnd);
// A window class of the library's with the given style, cursor, background
// and icon; the same arguments give the same class. The name is valid for
// the life of the process.
LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor = nullptr, HBRUSH background = nullptr,
                           HICON icon = nullptr);
BOOL AfxRegisterClass(WNDCLASSA* wc);

namespace vplat::mfc {

// Frees the temporary objects of this thread (FromHandle on windows, menus
// and drawing objects without an object of their own); the idle steps call
// it.
void deleteTempObjects();
// Offers the message to PreTranslateMessage of the objects of its window and
// of each window above it; TRUE when one of them took it.
BOOL preTranslateTree(MSG* msg);
// The shape given with SetWindowRgn; nullptr when the window has none.
HRGN windowRegion(HWND hwnd);

}  // namespace vplat::mfc

// --- Window message entries --------------------------------------------------

#define AFX_WM_ENTRY(msg, body)                                                              \
    {msg, 0, 0, 0, AfxSig_msg, nullptr, [](CCmdTarget* t_, const AfxMsgCall& c) -> LRESULT { \
         [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(t_);                     \
         [[maybe_unused]] const WPARAM wp = c.wParam;                                        \
         [[maybe_unused]] const LPARAM lp = c.lParam;                                        \
         body                                                                                \
     }},

#define ON_WM_CREATE() \
    AFX_WM_ENTRY(WM_CREATE, return self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp));)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, self->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_WM_ENTRY(WM_NCDESTROY, self->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, self->OnClose(); return 0;)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, self->OnTimer(wp); return 0;)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, self->OnPaint(); return 0;)
#define ON_WM_ERASEBKGND()      \
    AFX_WM_ENTRY(WM_ERASEBKGND, \
                 return self->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wp)));)
#define ON_WM_SIZE()                                                                          \
    AFX_WM_ENTRY(WM_SIZE, self->OnSize(static_cast<UINT>(wp), static_cast<SHORT>(LOWORD(lp)), \
                                       static_cast<SHORT>(HIWORD(lp)));                       \
                 return 0;)
#define ON_WM_MOVE()                                                                           \
    AFX_WM_ENTRY(WM_MOVE,                                                                      \
                 self->OnMove(static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))); \
                 return 0;)
#define ON_WM_GETMINMAXINFO()                                                                \
    AFX_WM_ENTRY(WM_GETMINMAXINFO, self->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lp)); \
                 return 0;)
#define ON_WM_SHOWWINDOW()                                                                        \
    AFX_WM_ENTRY(WM_SHOWWINDOW, self->OnShowWindow(static_cast<BOOL>(wp), static_cast<UINT>(lp)); \
                 return 0;)
#define AFX_MOUSE_ENTRY(msg, fn) \
    AFX_WM_ENTRY(msg, self->fn(static_cast<UINT>(wp), CPoint(lp)); return 0;)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_SETCURSOR()                                                               \
    AFX_WM_ENTRY(WM_SETCURSOR,                                                          \
                 return self->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wp)), \
                                          LOWORD(lp), HIWORD(lp));)
#define AFX_CTLCOLOR_ENTRY(msg, kind)                                                  \
    AFX_WM_ENTRY(msg, return reinterpret_cast<LRESULT>(                                \
                          self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wp)), \
                                           CWnd::FromHandle(reinterpret_cast<HWND>(lp)), kind));)
#define ON_WM_CTLCOLOR()                                     \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORSTATIC, CTLCOLOR_STATIC)   \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLOREDIT, CTLCOLOR_EDIT)       \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORBTN, CTLCOLOR_BTN)         \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORDLG, CTLCOLOR_DLG)         \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORLISTBOX, CTLCOLOR_LISTBOX) \
    AFX_CTLCOLOR_ENTRY(WM_CTLCOLORMSGBOX, CTLCOLOR_MSGBOX)
#define ON_WM_CONTEXTMENU()                                                                     \
    AFX_WM_ENTRY(WM_CONTEXTMENU,                                                                \
                 self->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wp)), CPoint(lp)); \
                 return 0;)
#define AFX_KEY_ENTRY(msg, fn) \
    AFX_WM_ENTRY(msg, self->fn(static_cast<UINT>(wp), LOWORD(lp), HIWORD(lp)); return 0;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SETFOCUS()                                                                      \
    AFX_WM_ENTRY(WM_SETFOCUS, self->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); \
                 return 0;)
#define ON_WM_KILLFOCUS()                                                                       \
    AFX_WM_ENTRY(WM_KILLFOCUS, self->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wp))); \
                 return 0;)
#define ON_WM_SYSCOMMAND() \
    AFX_WM_ENTRY(WM_SYSCOMMAND, self->OnSysCommand(static_cast<UINT>(wp), lp); return 0;)
#define ON_WM_ACTIVATE()                                                                        \
    AFX_WM_ENTRY(                                                                               \
        WM_ACTIVATE,                                                                            \
        self->OnActivate(LOWORD(wp), CWnd::FromHandle(reinterpret_cast<HWND>(lp)), HIWORD(wp)); \
        return 0;)
#define ON_WM_ENABLE() AFX_WM_ENTRY(WM_ENABLE, self->OnEnable(static_cast<BOOL>(wp)); return 0;)
#define ON_WM_CAPTURECHANGED()                                                         \
    AFX_WM_ENTRY(WM_CAPTURECHANGED,                                                    \
                 self->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lp))); \
                 return 0;)
// lParam: the scroll bar control that sent it, none for a window's own bars.
#define ON_WM_HSCROLL()                                                                           \
    AFX_WM_ENTRY(WM_HSCROLL, self->OnHScroll(LOWORD(wp), HIWORD(wp),                              \
                                             AfxScrollBarFromHandle(reinterpret_cast<HWND>(lp))); \
                 return 0;)
#define ON_WM_VSCROLL()                                                                           \
    AFX_WM_ENTRY(WM_VSCROLL, self->OnVScroll(LOWORD(wp), HIWORD(wp),                              \
                                             AfxScrollBarFromHandle(reinterpret_cast<HWND>(lp))); \
                 return 0;)
#define ON_WM_INITMENUPOPUP()                                                                      \
    AFX_WM_ENTRY(WM_INITMENUPOPUP,                                                                 \
                 self->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wp)), LOWORD(lp), \
                                       HIWORD(lp));                                                \
                 return 0;)
#define ON_WM_DRAWITEM()                                                                         \
    AFX_WM_ENTRY(WM_DRAWITEM,                                                                    \
                 self->OnDrawItem(static_cast<int>(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); \
                 return TRUE;)
