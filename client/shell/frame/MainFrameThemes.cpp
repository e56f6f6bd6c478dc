// The command-bar paint themes of the main window: the View commands, their
// check marks and what a theme change redraws.
#include "client/resources/FrameIds.h"
#include "client/shell/frame/FrameParts.h"
#include "client/shell/frame/PaneInterfaces.h"
#include "client/shell/frame/ThemeFactory.h"
#include "platform/mfc/PaintManager.h"

namespace {

// Applies the theme chosen in the menu to the command bars, splitters, caption and left pane. A
// command id is looked up in the table: themes 0 to 4 go to SetTheme, while theme 5 goes to
// SetCustomTheme with the kind from its row. m_theme and m_customThemeKind record the choice, and
// OnUpdateThemeCommand compares them with the table to place the check mark. The paint manager is
// switched before anything is redrawn.
struct ThemeCommand {
    UINT id;
    int theme;
    int kind;  // the custom theme kind for theme 5, else 0
};

constexpr ThemeCommand kThemeCommands[] = {
    {ID_THEME_OFFICEXP, 0, 0}, {ID_THEME_OFFICE2000, 1, 0}, {ID_THEME_OFFICE2003, 2, 0},
    {ID_THEME_WINXP, 3, 0},    {ID_THEME_VS2005, 4, 0},     {ID_THEME_BEVEL, 5, 1},
    {ID_THEME_FANCY, 5, 2},
};

const ThemeCommand* findThemeCommand(UINT id) {
    for (const ThemeCommand& c : kThemeCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// These options sit in the paint manager, so they are set again each time a theme change brings in
// another one.
void useIconOptions(CXTPPaintManager* manager) {
    XTP_ICONS_INFO* icons = manager->GetIconsInfo();
    icons->bUseFadedIcons = TRUE;
    icons->bIconsWithShadow = TRUE;
    icons->bUseDisabledIcons = TRUE;
}

// The toolkit's theme style for its other controls.
int themeStyleOf(int theme) {
    // Theme 0 gives style 1, themes 1 and 3 give 0, and themes 2 and 4 give 2. SetTheme returns
    // before this call for theme 5.
    switch (theme) {
        case 0:
            return 1;
        case 1:
        case 3:
            return 0;
        default:
            return 2;
    }
}

}  // namespace

void CMainFrame::OnThemeCommand(UINT id) {
    const ThemeCommand* c = findThemeCommand(id);
    if (!c)
        return;
    if (c->theme != 5) {
        SetTheme(c->theme);
        return;
    }
    // SetCustomTheme records nothing itself, so both members are set here for the check marks.
    m_theme = 5;
    m_customThemeKind = c->kind;
    SetCustomTheme(newCustomTheme(c->kind));
}

void CMainFrame::OnUpdateThemeCommand(CCmdUI* cmdUI) {
    const ThemeCommand* c = findThemeCommand(cmdUI->m_nID);
    // Two commands share theme 5, so the kind must match as well: with theme 5 and kind 2, only
    // ID_THEME_FANCY is checked.
    const bool checked =
        c && m_theme == c->theme && (c->theme != 5 || m_customThemeKind == c->kind);
    cmdUI->Enable(TRUE);
    cmdUI->SetCheck(checked ? 1 : 0);
}

void CMainFrame::SetCustomTheme(CXTPPaintManager* theme) {
    CXTPPaintManager::SetCustomTheme(theme);
    // Read after the switch, so the options land on the new manager and not on the one it
    // replaced.
    useIconOptions(CXTPPaintManager::current());
    RecalcLayout();
    if (CXTPCommandBars* bars = GetCommandBars())
        bars->RedrawCommandBars();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMainFrame::SetTheme(int theme) {
    m_theme = theme;
    if (theme == 5) {
        SetCustomTheme(newCustomTheme(1));
        XTThemeManager()->SetTheme(3);
        RedrawAfterTheme();
        return;
    }
    CXTPPaintManager::SetTheme(static_cast<XTPPaintTheme>(theme));
    useIconOptions(CXTPPaintManager::current());
    const int style = themeStyleOf(theme);
    XTThemeManager()->SetTheme(style);
    if (theme == 2 || theme == 4) {
        m_parts->caption.SetTheme(1);
        if (m_pLeftView)
            m_pLeftView->SetTheme(theme);
    }
    // Reached with themes 0, 2 and 4. After themes 1 and 3 the splitters keep the theme they had.
    if (style == 1 || style == 2)
        for (int i = kRootSplitter; i <= kContentSplitter; ++i) GetSplitter(i)->SetTheme(1);
    RedrawAfterTheme();
}

// Bars, frame and children redrawn, the layout forced by a move to the
// frame's own rectangle, and drawn again.
void CMainFrame::RedrawAfterTheme() {
    if (CXTPCommandBars* bars = GetCommandBars())
        bars->RedrawCommandBars();
    // Before the window exists there is nothing to move or redraw.
    if (!m_hWnd)
        return;
    const UINT redraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN;
    RedrawWindow(nullptr, nullptr, redraw);
    RecalcLayout();
    CRect rect;
    GetWindowRect(&rect);
    MoveWindow(&rect, TRUE);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Invalidate(TRUE);
}

LRESULT CMainFrame::OnSysColorChangeMessage(WPARAM, LPARAM) {
    CXTPFrameWnd::OnSysColorChange();
    // Must come first, so that the GetXtremeColor calls below return the new system colours.
    RefreshXtremeColors();
    m_parts->caption.SetCaptionColors(GetXtremeColor(15), GetXtremeColor(15), GetXtremeColor(5));
    return 0;
}
