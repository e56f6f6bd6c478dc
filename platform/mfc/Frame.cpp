/*
 * Builds frame windows with their view, control bars and menus, and keeps them laid out and up to
 * date. Creating a frame creates the view from inside WM_CREATE; InitialUpdateFrame then gives the
 * views their first update, lays out and shows the window. Resizing, or creating a tool bar, runs
 * the layout again. Menu and tool bar states are filled in by CCmdUI objects sent along the
 * command route. Frames and views delete themselves once their windows are gone, so the raw
 * pointers between frame, view, bars and document are cleared on the way down.
 */
#include "platform/mfc/Frame.h"

#include <algorithm>

#include "platform/mfc/ControlPaint.h"
#include "platform/mfc/GdiClasses.h"
#include "platform/mfc/Menu.h"
#include "platform/mfc/PrintPreview.h"
#include "platform/mfc/Resources.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNAMIC(CView, CWnd)
IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_INITMENUPOPUP()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    CString title;
    title.LoadString(resourceId);
    // Only the part before the first newline becomes the title: "Editor\nText" gives "Editor".
    if (const int nl = title.Find('\n'); nl >= 0)
        title = title.Left(nl);
    HICON icon = vplat::mfc::loadIconResource(resourceId);
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW), nullptr, icon);
    HMENU menu = ::LoadMenuA(nullptr, MAKEINTRESOURCE(resourceId));
    // CreateEx is not given the context, so it is parked in this member for OnCreate, which runs
    // inside the CreateEx call. It is cleared straight afterwards because the frame does not own
    // it.
    m_pCreatingContext = context;
    const BOOL ok = CreateEx(0, cls, title, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, parent ? parent->GetSafeHwnd() : nullptr, menu);
    m_pCreatingContext = nullptr;
    if (!ok) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    if (icon)
        SetIcon(icon, TRUE);
    // A table loaded before LoadFrame stays in force, since LoadAccelTable refuses to replace one.
    if (!m_hAccelTable)
        LoadAccelTable(MAKEINTRESOURCE(resourceId));
    return TRUE;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR resourceName) {
    if (m_hAccelTable)
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(nullptr, resourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN ||
                     msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    // Only keys of the frame's own windows: a dialog it owns keeps its keys,
    // and a frame disabled by a modal box takes none.
    const bool own = msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd);
    if (key && own && IsWindowEnabled() && m_hAccelTable &&
        ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg))
        return TRUE;
    return CWnd::PreTranslateMessage(msg);
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                       LPCSTR menuName, DWORD exStyle, CCreateContext* context) {
    HMENU menu = menuName ? ::LoadMenuA(nullptr, menuName) : nullptr;
    m_pCreatingContext = context;
    // CW_USEDEFAULT in rect.left stands for the whole placement, because subtracting it from
    // rect.right would overflow an int. An ordinary rectangle {10, 20, 210, 120} gives a width of
    // 200 and a height of 100.
    const int w = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    const int h = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    const BOOL ok = CreateEx(exStyle, className, title, style, rect.left, rect.top, w, h,
                             parent ? parent->GetSafeHwnd() : nullptr, menu);
    m_pCreatingContext = nullptr;
    if (!ok && menu)
        ::DestroyMenu(menu);
    return ok;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // Returning -1 from WM_CREATE makes the window creation fail, so a frame whose view cannot be
    // made is not left open without one.
    return OnCreateClient(cs, m_pCreatingContext) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* context) {
    if (context && context->m_pNewViewClass)
        return CreateView(context, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    // A class that is no window, or a CreateObject that returns null, ends in a null view;
    // deleting obj is then right in both cases, as deleting null does nothing.
    CObject* obj = context->m_pNewViewClass->CreateObject();
    auto* view = dynamic_cast<CWnd*>(obj);
    if (!view) {
        delete obj;
        return nullptr;
    }
    RECT rc{};
    GetClientRect(&rc);
    // A view that fails deletes itself.
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, this, id, context))
        return nullptr;
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = m_pActiveView;
    if (old == view)
        return;
    // The member changes before the notifications, so a handler that asks for the active view
    // already gets the new one. The old view hears of it first, then the new one, and either may
    // be null.
    m_pActiveView = view;
    if (notify) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pActiveView ? m_pActiveView->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    CView* view = m_pActiveView;
    if (!view) {
        // Without an active view the first pane is taken, quietly: with notify FALSE,
        // OnActivateView is not called.
        CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST);
        view = pane ? DYNAMIC_DOWNCAST(CView, pane) : nullptr;
        if (view)
            SetActiveView(view, FALSE);
    }
    // Every view of the document hears its first update.
    if (doc) {
        // The document may also have views in other frames; the parent frame test leaves those
        // alone, so they are not initialised a second time from here.
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (CView* v = doc->GetNextView(pos); v && v->GetParentFrame() == this)
                v->OnInitialUpdate();
    } else if (view) {
        view->OnInitialUpdate();
    }
    RecalcLayout();
    if (makeVisible) {
        CWinApp* app = AfxGetApp();
        // Only the application's main window follows the show command the program was started
        // with; other frames are simply shown.
        ShowWindow(app && app->m_pMainWnd == this ? app->m_nCmdShow : SW_SHOW);
        UpdateWindow();
    }
}

void CFrameWnd::RecalcLayout(BOOL) {
    if (!m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    // Bars eat into the space between top and bottom in the order they were added, so the first
    // one added lies outermost on its edge. With a client height of 600, nothing reserved and one
    // bar of 26 on each edge, top ends at 26 and bottom at 574, which leaves the pane 548.
    int top = topReserved();
    int bottom = rc.Height();
    for (CControlBar* bar : m_bars) {
        // The bar's own style: the frame may not be shown yet.
        if (!bar->m_hWnd || !(bar->GetStyle() & WS_VISIBLE))
            continue;
        const int h = bar->CalcHeight();
        if (bar->GetBarStyle() & CBRS_BOTTOM) {
            bottom -= h;
            bar->MoveWindow(0, bottom, rc.Width(), h);
        } else {
            bar->MoveWindow(0, top, rc.Width(), h);
            top += h;
        }
    }
    // The pane comes last because it gets what the bars left; the height is held at 0 when they
    // need more than the client area has.
    if (CWnd* pane = GetDlgItem(AFX_IDW_PANE_FIRST))
        pane->MoveWindow(0, top, rc.Width(), std::max(0, bottom - top));
}

// Null and repeated bars are ignored; a bar listed twice would take its height twice in
// RecalcLayout. The list does not own the bars: each takes itself out in its OnDestroy.
void CFrameWnd::AddControlBar(CControlBar* bar) {
    if (bar && std::find(m_bars.begin(), m_bars.end(), bar) == m_bars.end())
        m_bars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    std::erase(m_bars, bar);
}

void CFrameWnd::UpdateControlBars() {
    // The loop runs over a copy, so an update handler that adds or removes a bar does not
    // invalidate the iteration.
    for (CControlBar* bar : std::vector<CControlBar*>(m_bars))
        bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_pActiveView && m_pActiveView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose() {
    // The document of the main frame may refuse to be closed.
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->SaveModified())
        return;
    // The document closes with its frame, taking the frame with it.
    if (doc)
        doc->OnCloseDocument();
    else
        DestroyWindow();
}

void CFrameWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    // A minimised window has no useful client area, and laying out then would squeeze the pane to
    // nothing; the size message on restoring brings the layout back.
    if (type != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    if (sysMenu || !popup)
        return;
    // One state object serves the whole menu, so the index and the id must both be set again
    // before each DoUpdate.
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        const UINT id = popup->GetMenuItemID(static_cast<int>(i));
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;  // separators and pop-ups
        state.m_nIndex = i;
        state.m_nID = id;
        state.DoUpdate(this, m_bAutoMenuEnable);
    }
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    UpdateControlBars();
    return 0;
}

// Runs as the last call for the window. The frame must have been allocated with new, and nothing
// may use it after this; the application's main window pointer is cleared first so that it does
// not dangle.
void CFrameWnd::PostNcDestroy() {
    // Frames belong to their windows.
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
    delete this;
}

// The view leaves its document here and not in OnDestroy, so the document's list holds no pointer
// to a deleted view, even for one whose window was never made.
CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs) {
    // CreateView passes no class name, so this supplies one; CS_DBLCLKS is what lets the view
    // receive double clicks.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The context arrives as the creation parameter that CreateView handed to Create. Joining the
    // document already at WM_CREATE lets InitialUpdateFrame find the view in the document's list
    // later.
    auto* context = cs ? static_cast<CCreateContext*>(cs->lpCreateParams) : nullptr;
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy() {
    // The preview prints this view; it ends with it.
    if (m_pPreviewFrame)
        m_pPreviewFrame->DestroyWindow();
    // The frame must forget the view before it is deleted, or its next command would be routed
    // through a dead pointer. No notification is sent, as the view is already going away.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnInitialUpdate() {
    // The first update has no sender and no hint; the default OnUpdate ignores both and repaints
    // the whole view.
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL, CView*, CView*) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CView::PostNcDestroy() {
    delete this;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    // The frame updates its bars itself; a bar elsewhere asks its owner.
    CWnd* owner = GetParent();
    CFrameWnd* frame = owner ? DYNAMIC_DOWNCAST(CFrameWnd, owner) : nullptr;
    if (frame && ::GetParent(m_hWnd) != frame->m_hWnd)
        OnUpdateCmdUI(frame, static_cast<BOOL>(wParam));
    return 0;
}

void CControlBar::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame())
        frame->RemoveControlBar(this);
    CWnd::OnDestroy();
}

// The state of one tool bar button.
class CToolCmdUI : public CCmdUI {
  public:
    void Enable(BOOL on) override {
        m_bEnableChanged = TRUE;
        // The cast relies on m_pOther being a CToolBar and m_nIndex a valid button, which
        // CToolBar::OnUpdateCmdUI sets up before each DoUpdate.
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT& style = bar->m_buttons[m_nIndex].style;
        const UINT now = on ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        // Updates recur whenever the thread is idle, so the bar is repainted only on a real
        // change; otherwise it would redraw without end.
        if (now != style) {
            style = now;
            bar->Invalidate();
        }
    }
    void SetCheck(int check) override {
        auto* bar = static_cast<CToolBar*>(m_pOther);
        UINT& style = bar->m_buttons[m_nIndex].style;
        // A nonzero check of whatever value shows as checked; there is no third state.
        const UINT now = check ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED);
        if (now != style) {
            style = now;
            bar->Invalidate();
        }
    }
    void SetText(LPCSTR) override {}
};

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    return CreateEx(parent, 0, style, id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD, DWORD style, UINT id) {
    if (!parent)
        return FALSE;
    // The width of 100 is only a start: in a frame, RecalcLayout stretches the bar to the client
    // width.
    RECT rc{0, 0, 100, CalcHeight()};
    // The low 16 bits carry CBRS_ values, which are not window styles here, so they are masked
    // off: the default 0x50001000 becomes 0x50000000. The edge the bar stands on is read from
    // SetBarStyle's value instead.
    if (!CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW)),
                        nullptr, (style & ~static_cast<DWORD>(0xFFFF)) | WS_CHILD, rc, parent, id))
        return FALSE;
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, parent)) {
        frame->AddControlBar(this);
        frame->RecalcLayout();
    }
    return TRUE;
}

BOOL CToolBar::LoadToolBar(UINT id) {
    const vplat::mfc::ToolBarResource* res = vplat::mfc::findToolBar(id);
    if (!res)
        return FALSE;
    // Seven pixels are added around the image: a resource width of 16 gives 23, the same as the
    // member's default.
    m_buttonWidth = res->buttonWidth + 7;
    return SetButtons(res->commands.data(), static_cast<int>(res->commands.size()));
}

BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    m_buttons.clear();
    for (int i = 0; i < count; ++i) {
        Button b;
        // A null ids array makes count separators, to be filled in or left as gaps.
        b.id = ids ? ids[i] : 0;
        b.style = b.id ? TBBS_BUTTON : TBBS_SEPARATOR;
        m_buttons.push_back(b);
    }
    Invalidate();
    return TRUE;
}

UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)].id : 0;
}

int CToolBar::CommandToIndex(UINT id) const {
    // Id 0 marks separators and so is not found; for an id used twice the first button wins.
    for (int i = 0; i < GetCount(); ++i)
        if (m_buttons[static_cast<size_t>(i)].id == id && id)
            return i;
    return -1;
}

UINT CToolBar::GetButtonStyle(int index) const {
    return index >= 0 && index < GetCount() ? m_buttons[static_cast<size_t>(index)].style : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    if (index >= 0 && index < GetCount()) {
        // The whole style is replaced, the checked and disabled bits included; to change one bit,
        // start from GetButtonStyle.
        m_buttons[static_cast<size_t>(index)].style = style;
        Invalidate();
    }
}

// Positions are summed from the left on each call, starting at 2. With the default width, a
// button, a separator and a button span 2 to 25, 25 to 33 and 33 to 56. An index out of range
// gives an empty rectangle.
void CToolBar::GetItemRect(int index, LPRECT rect) const {
    int x = 2;
    for (int i = 0; i < GetCount(); ++i) {
        const int w = m_buttons[static_cast<size_t>(i)].id ? m_buttonWidth : 8;
        if (i == index) {
            *rect = RECT{x, 2, x + w, CalcHeight() - 2};
            return;
        }
        x += w;
    }
    *rect = RECT{0, 0, 0, 0};
}

BOOL CToolBar::IsButtonEnabled(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && !(m_buttons[static_cast<size_t>(i)].style & TBBS_DISABLED);
}

int CToolBar::GetButtonCheck(UINT id) const {
    const int i = CommandToIndex(id);
    return i >= 0 && (m_buttons[static_cast<size_t>(i)].style & TBBS_CHECKED) ? 1 : 0;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (UINT i = 0; i < state.m_nIndexMax; ++i) {
        if (!m_buttons[i].id)
            continue;
        state.m_nIndex = i;
        state.m_nID = m_buttons[i].id;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

int CToolBar::ButtonAt(CPoint point) const {
    for (int i = 0; i < GetCount(); ++i) {
        CRect r;
        GetItemRect(i, &r);
        // PtInRect leaves out the right and bottom edges, so x = 25 belongs to the item starting
        // there and not to its left neighbour. Separators do not count as hits.
        if (r.PtInRect(point) && m_buttons[static_cast<size_t>(i)].id)
            return i;
    }
    return -1;
}

void CToolBar::OnLButtonDown(UINT, CPoint point) {
    m_pressed = ButtonAt(point);
    if (m_pressed >= 0 && (m_buttons[static_cast<size_t>(m_pressed)].style & TBBS_DISABLED))
        m_pressed = -1;
    if (m_pressed >= 0)
        SetCapture();
}

void CToolBar::OnLButtonUp(UINT, CPoint point) {
    const int pressed = m_pressed;
    // Reset before the command goes out, so a handler that runs a message loop of its own finds no
    // button held.
    m_pressed = -1;
    if (pressed < 0)
        return;
    ::ReleaseCapture();
    // Letting go elsewhere cancels the click. The test also keeps the index valid below if the
    // buttons were replaced while the mouse was down, since ButtonAt returns only current ones.
    if (ButtonAt(point) != pressed)
        return;
    // The command goes to the frame the bar belongs to, as a menu's would.
    CWnd* owner = GetParentFrame();
    if (!owner)
        owner = GetParent();
    if (owner)
        owner->SendMessage(
            WM_COMMAND,
            MAKEWPARAM(static_cast<WORD>(m_buttons[static_cast<size_t>(pressed)].id), 0), 0);
}

void CToolBar::OnPaint() {
    CPaintDC dc(this);
    if (!dc.m_hDC)
        return;
    CRect rc;
    GetClientRect(&rc);
    vplat::mfc::ctl::fillSolid(dc, rc, vplat::mfc::ctl::kFaceColour);
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        if (!b.id)
            continue;
        CRect r;
        GetItemRect(i, &r);
        // The checked background is filled before the outline is drawn, or it would cover it.
        if (b.style & TBBS_CHECKED)
            vplat::mfc::ctl::fillSolid(dc, r, vplat::mfc::ctl::kWindowColour);
        vplat::mfc::ctl::frame(dc, r,
                               (b.style & TBBS_DISABLED) ? vplat::mfc::ctl::kShadowColour
                                                         : vplat::mfc::ctl::kTextColour);
    }
}
