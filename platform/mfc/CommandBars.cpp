// The command bars object of a frame (its bars, images, stored layout and
// pop-up tracking) and the toolkit's frame that holds it.
#include "platform/mfc/CommandBars.h"

#include <cstdio>

#include "platform/mfc/PaintManager.h"

// Ties the bars to their frame, from creation through layout, idle updates and stored state to
// destruction. InitCommandBars creates the CXTPCommandBars object and attaches it to the frame's
// window, which must exist by then; SetMenu and Add work only after that. Each new bar gets its
// window from makeBarWindow and then triggers the frame's layout, which comes back through
// topReserved to place the dock bar. The menu bar is held apart from the tool bars, so loops over
// both start at index -1 to include it.
IMPLEMENT_DYNCREATE(CXTPCommandBars, CCmdTarget)
IMPLEMENT_DYNCREATE(CXTPFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CXTPFrameWnd, CFrameWnd)
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

namespace {

LPCSTR barClass() {
    return AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW));
}

// Sends WM_INITMENUPOPUP for the menu and each pop-up below it, so that
// every item shows the state its update handler gives.
void initPopups(HWND owner, HMENU menu) {
    ::SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // The count is read after the message and again on each pass, so items that a handler adds or
    // removes are taken into account.
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i)
        if (HMENU sub = ::GetSubMenu(menu, i))
            initPopups(owner, sub);
}

}  // namespace

CXTPCommandBars::CXTPCommandBars() = default;

CXTPCommandBars::~CXTPCommandBars() {
    // Bars first: they are windows inside the dock bar.
    m_bars.clear();
    // The menu bar is held by a plain pointer and has to be deleted by hand. The dock bar goes
    // last, when the members are destroyed after this body; left to member order alone, it would
    // go before m_bars.
    delete m_menuBar;
    m_menuBar = nullptr;
}

BOOL CXTPCommandBars::attach(CFrameWnd* site) {
    // An object serves one frame for its whole life: once m_site is set, further calls fail.
    if (!site || !site->m_hWnd || m_site)
        return FALSE;
    m_site = site;
    m_dockBar = std::make_unique<CXTPDockBar>(this);
    CRect rc;
    site->GetClientRect(&rc);
    // The strip starts with no height; topReserved sizes it on the next frame layout.
    return m_dockBar->CreateEx(0, barClass(), nullptr, WS_CHILD | WS_VISIBLE,
                               RECT{0, 0, rc.Width(), 0}, site, AFX_IDW_DOCKBAR_TOP);
}

BOOL CXTPCommandBars::makeBarWindow(CXTPToolBar* bar, XTPBarPosition position) {
    bar->setCommandBars(this);
    bar->setPosition(position);
    bar->CalcLayout();
    // An empty bar still gets a window of at least 1 by 1 pixel.
    const CSize size(std::max<int>(bar->CalcLayout().cx, 1), std::max<int>(bar->CalcHeight(), 1));
    // A floating bar is a pop-up window owned by the frame and placed in screen coordinates; any
    // other position makes a child of the dock bar.
    if (position == xtpBarFloating)
        return bar->CreateEx(WS_EX_TOOLWINDOW, barClass(), bar->GetTitle(), WS_POPUP | WS_VISIBLE,
                             0, 0, size.cx, size.cy, m_site->m_hWnd, nullptr);
    return bar->CreateEx(0, barClass(), bar->GetTitle(), WS_CHILD | WS_VISIBLE,
                         RECT{0, 0, size.cx, size.cy}, m_dockBar.get(), 0);
}

CXTPMenuBar* CXTPCommandBars::SetMenu(LPCSTR title, UINT menuId) {
    if (!m_site)
        return nullptr;
    auto bar = std::make_unique<CXTPMenuBar>();
    bar->setType(xtpBarTypeMenuBar);
    bar->SetTitle(title);
    bar->setCommandBars(this);
    // The new bar is finished before the old one is touched, so a missing menu or a failed window
    // leaves the present menu bar in place.
    if (!bar->LoadMenuBar(menuId) || !makeBarWindow(bar.get(), xtpBarTop))
        return nullptr;
    bar->CalcLayout();
    delete m_menuBar;
    m_menuBar = bar.release();
    // The platform's own menu gives way to the bar.
    ::SetMenu(m_site->m_hWnd, nullptr);
    RecalcFrameLayout();
    return m_menuBar;
}

CXTPToolBar* CXTPCommandBars::Add(LPCSTR title, XTPBarPosition position) {
    if (!m_site || (position != xtpBarTop && position != xtpBarFloating))
        return nullptr;
    auto bar = std::make_unique<CXTPToolBar>();
    bar->SetTitle(title);
    if (!makeBarWindow(bar.get(), position))
        return nullptr;
    // The bar joins the list before the layout runs, so that GetAt and GetCount already include
    // it. The list holds pointers, so the returned address stays valid when more bars are added.
    m_bars.push_back(std::move(bar));
    RecalcFrameLayout();
    return m_bars.back().get();
}

CXTPToolBar* CXTPCommandBars::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_bars[static_cast<size_t>(index)].get() : nullptr;
}

CXTPToolBar* CXTPCommandBars::FindToolBar(UINT barId) const {
    // Searches the tool bars only, not the menu bar; with equal ids the first one added wins.
    for (const auto& bar : m_bars)
        if (bar->GetBarID() == barId)
            return bar.get();
    return nullptr;
}

CXTPPaintManager* CXTPCommandBars::GetPaintManager() const {
    return CXTPPaintManager::current();
}

void CXTPCommandBars::RedrawCommandBars() {
    for (int i = -1; i < GetCount(); ++i) {
        CXTPCommandBar* bar = i < 0 ? static_cast<CXTPCommandBar*>(m_menuBar) : GetAt(i);
        if (!bar || !bar->m_hWnd)
            continue;
        bar->CalcLayout();
        // The dock layout does not size a floating bar, so it is resized here with its top left
        // corner kept.
        if (bar->GetPosition() == xtpBarFloating) {
            CRect rc;
            bar->GetWindowRect(&rc);
            bar->MoveWindow(rc.left, rc.top, bar->CalcLayout().cx, bar->CalcHeight());
        }
        bar->Invalidate(FALSE);
    }
    RecalcFrameLayout();
    if (m_dockBar && m_dockBar->m_hWnd)
        m_dockBar->Invalidate(FALSE);
}

void CXTPCommandBars::RecalcFrameLayout() {
    if (m_site && m_site->m_hWnd)
        m_site->RecalcLayout();
}

void CXTPCommandBars::SaveBarState(LPCSTR profileName) const {
    CWinApp* app = AfxGetApp();
    if (!app || !profileName)
        return;
    app->WriteProfileInt(profileName, "Count", GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        CXTPToolBar* bar = GetAt(i);
        CRect rc;
        if (bar->m_hWnd)
            bar->GetWindowRect(&rc);
        char entry[32];
        std::snprintf(entry, sizeof(entry), "Bar%d", i);
        CString value;
        // A visible floating bar titled Tools at 200, 150 is stored as "1,4,200,150,Tools". The
        // title comes last so that it may contain commas. IsWindowVisible also looks at parent
        // windows, so a docked bar counts as visible only while the frame is shown.
        value.Format("%d,%d,%d,%d,%s", bar->m_hWnd && bar->IsWindowVisible() ? 1 : 0,
                     static_cast<int>(bar->GetPosition()), static_cast<int>(rc.left),
                     static_cast<int>(rc.top), static_cast<LPCSTR>(bar->GetTitle()));
        app->WriteProfileString(profileName, entry, value);
    }
}

void CXTPCommandBars::LoadBarState(LPCSTR profileName) {
    CWinApp* app = AfxGetApp();
    if (!app || !profileName)
        return;
    for (int i = 0; i < GetCount(); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof(entry), "Bar%d", i);
        const CString value = app->GetProfileString(profileName, entry, "");
        int visible = 0;
        int position = 0;
        int x = 0;
        int y = 0;
        int used = 0;
        // %n does not count as a converted field, so a full entry yields 4. For
        // "1,4,200,150,Tools" used becomes 12, where the title starts. A missing entry reads as an
        // empty string and is skipped.
        if (std::sscanf(value, "%d,%d,%d,%d,%n", &visible, &position, &x, &y, &used) != 4)
            continue;
        CXTPToolBar* bar = GetAt(i);
        // A stored state belongs to the bar of the same title only.
        if (bar->GetTitle() != static_cast<LPCSTR>(value) + used)
            continue;
        // Every stored position other than floating is taken as top.
        bar->SetPosition(position == xtpBarFloating ? xtpBarFloating : xtpBarTop);
        // The move comes after SetPosition because the stored coordinates are screen coordinates,
        // which suit the floating window only. The bar keeps its current size.
        if (position == xtpBarFloating && bar->m_hWnd) {
            CRect rc;
            bar->GetWindowRect(&rc);
            bar->MoveWindow(x, y, rc.Width(), rc.Height());
        }
        bar->SetVisible(visible != 0);
    }
    RecalcFrameLayout();
}

UINT CXTPCommandBars::TrackPopupMenu(CMenu* menu, UINT flags, int x, int y, CWnd* owner, LPCRECT) {
    if (!menu || !menu->m_hMenu)
        return 0;
    if (!owner)
        owner = m_site;
    if (!owner || !owner->m_hWnd)
        return 0;
    // The update handlers must run before LoadMenu, which reads the items for the pop-up bar.
    initPopups(owner->m_hWnd, menu->m_hMenu);
    // The pop-up bar shows the items, in their states, while the user
    // chooses.
    std::unique_ptr<CXTPPopupBar> bar(CXTPPopupBar::CreatePopupBar(this));
    bar->LoadMenu(menu);
    const CSize size = bar->CalcLayout();
    bar->CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, barClass(), nullptr, WS_POPUP | WS_VISIBLE, x,
                  y, std::max<int>(size.cx, 1), std::max<int>(size.cy, 1), owner->m_hWnd, nullptr);
    // TPM_RETURNCMD is always added so that the choice comes back here instead of being posted to
    // the owner. The call blocks until the menu closes and gives 0 when nothing was chosen.
    const UINT chosen = static_cast<UINT>(
        ::TrackPopupMenu(menu->m_hMenu, flags | TPM_RETURNCMD, x, y, 0, owner->m_hWnd, nullptr));
    // The pop-up bar is destroyed before the command is sent, so it is off the screen while the
    // handler runs, even if that opens a dialog.
    bar.reset();
    // Tests the caller's own flags: only a caller who did not ask for the id has the command sent.
    // The id is returned either way.
    if (chosen && !(flags & TPM_RETURNCMD))
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen;
}

CXTPImageManagerIcon* CXTPCommandBars::GetImage(UINT id) const {
    for (const auto& [command, icon] : m_images)
        if (command == id)
            return icon.get();
    return nullptr;
}

void CXTPCommandBars::setImage(UINT id, std::unique_ptr<CXTPImageManagerIcon> icon) {
    for (auto& [command, old] : m_images)
        if (command == id) {
            // Keeps one entry per command. The old image is destroyed, so pointers to it from
            // GetImage must not be kept across this call.
            old = std::move(icon);
            return;
        }
    m_images.emplace_back(id, std::move(icon));
}

void CXTPCommandBars::updateStates(BOOL disableIfNoHandler) {
    if (!m_site)
        return;
    for (int i = -1; i < GetCount(); ++i) {
        CXTPCommandBar* bar = i < 0 ? static_cast<CXTPCommandBar*>(m_menuBar) : GetAt(i);
        if (bar && bar->m_hWnd)
            bar->OnUpdateCmdUI(m_site, disableIfNoHandler);
    }
}

CXTPControl* CXTPCommandBars::createControlByFrame(CXTPCommandBar* bar, UINT id, BOOL toolBar) {
    if (!m_site || !m_site->m_hWnd)
        return nullptr;
    XTP_COMMANDBARS_CREATECONTROL cs;
    cs.nID = id;
    cs.pCommandBar = bar;
    cs.bToolBar = toolBar;
    // SendMessage returns only after the handler has finished, so the structure can live on the
    // stack. A result of 0 means the frame declined, and pControl is then ignored.
    if (!m_site->SendMessage(WM_XTP_CREATECONTROL, 0, reinterpret_cast<LPARAM>(&cs)))
        return nullptr;
    // Nobody owns this control until the caller hands it to CXTPControls::Add.
    return cs.pControl;
}

// --- the frame ------------------------------------------------------------

CXTPFrameWnd::~CXTPFrameWnd() = default;

BOOL CXTPFrameWnd::InitCommandBars(const CRuntimeClass* commandBarsClass) {
    if (m_commandBars || !m_hWnd)
        return FALSE;
    if (!commandBarsClass)
        commandBarsClass = RUNTIME_CLASS(CXTPCommandBars);
    CObject* obj = commandBarsClass->CreateObject();
    // A class that is not derived from CXTPCommandBars gives nullptr here, and the object just
    // made is deleted again.
    auto* bars = dynamic_cast<CXTPCommandBars*>(obj);
    if (!bars) {
        delete obj;
        return FALSE;
    }
    m_commandBars.reset(bars);
    if (!bars->attach(this)) {
        // Dropping the object lets a later InitCommandBars try again; otherwise the check at the
        // top would refuse it.
        m_commandBars.reset();
        return FALSE;
    }
    RecalcLayout();
    return TRUE;
}

void CXTPFrameWnd::LoadCommandBars(LPCSTR profileName) {
    if (m_commandBars)
        m_commandBars->LoadBarState(profileName);
}

void CXTPFrameWnd::SaveCommandBars(LPCSTR profileName) {
    if (m_commandBars)
        m_commandBars->SaveBarState(profileName);
}

int CXTPFrameWnd::topReserved() {
    if (!m_commandBars || !m_commandBars->GetDockBar() || !m_commandBars->GetDockBar()->m_hWnd)
        return 0;
    CRect rc;
    GetClientRect(&rc);
    CXTPDockBar* dock = m_commandBars->GetDockBar();
    // The height depends on how the bars fit into the client width, so the bars are laid out first
    // and the strip is then sized to the result.
    const int height = dock->LayoutBars(rc.Width());
    dock->MoveWindow(0, 0, rc.Width(), height);
    return height;
}

void CXTPFrameWnd::OnSysColorChange() {
    // The colours and the paint manager are refreshed before the redraw, since the bars take their
    // sizes and look from the paint manager.
    RefreshXtremeColors();
    CXTPPaintManager::refreshCurrent();
    if (m_commandBars)
        m_commandBars->RedrawCommandBars();
    SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE);
}

LRESULT CXTPFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam) {
    CFrameWnd::OnIdleUpdateCmdUI(wParam, lParam);
    // wParam asks for commands without a handler to be disabled; this is passed on only if the
    // frame's m_bAutoMenuEnable is set too.
    if (m_commandBars)
        m_commandBars->updateStates(static_cast<BOOL>(wParam) && m_bAutoMenuEnable);
    return 0;
}
