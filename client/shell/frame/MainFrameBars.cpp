// The main window's command bars and its pop-up notice.
#include <strings.h>

#include "client/resources/FrameIds.h"
#include "client/shell/Drelo1App.h"
#include "client/shell/SysConfig.h"
#include "client/shell/frame/CustomizeBars.h"
#include "client/shell/frame/FrameParts.h"
#include "platform/gdi/GdiColour.h"
#include "platform/mfc/Resources.h"

namespace {

// Builds the menu and tool bars for the configured login mode, restores and saves their layout
// under one profile name, and shows a small notice window made of three items. CreateCommandBars
// adds the bars before it loads the saved layout. A notice can be asked for by a direct call or by
// a window message, and both end in ShowNotice, which refills the one popup object held in
// m_parts. A click on one of its items comes back through OnPopupNotify, which closes the popup.
constexpr LPCSTR kLayoutProfile = "CommandBars";
constexpr UINT kUndoCommand = 57643;

std::string loadString(UINT id) {
    const char* text = vplat::mfc::findString(id);
    return text ? text : "";
}

bool loginModeIs(const char* mode) {
    return strcasecmp(SysConfig::getInstance()->getLoginMode().c_str(), mode) == 0;
}

// The space left over is halved on each axis: on a desktop 1920 wide, a bar 300 wide gets x = (0 +
// 1920 - 300) / 2 = 810. A null bar or one without a window is left alone.
void centreOnDesktop(CWnd* bar) {
    if (!bar || !bar->GetSafeHwnd())
        return;
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    CRect rect;
    bar->GetWindowRect(&rect);
    const int x = (desktop.left + desktop.right - rect.Width()) / 2;
    const int y = (desktop.top + desktop.bottom - rect.Height()) / 2;
    bar->MoveWindow(x, y, rect.Width(), rect.Height(), TRUE);
}

}  // namespace

int CMainFrame::CreateCommandBars() {
    if (!InitCommandBars())
        return 0;
    CXTPCommandBars* bars = GetCommandBars();
    const bool webfax = loginModeIs("webfax");
    bars->SetMenu(loadString(IDS_MAINMENU_TITLE).c_str(), webfax ? IDR_WEBMENU : IDR_MAINMENU);
    CXTPToolBar* main = bars->Add(loadString(IDS_TOOLBAR_TITLE).c_str(), xtpBarTop);
    if (!main || !main->LoadToolBar(webfax ? IDR_WEBTOOLBAR : IDR_MAINTOOLBAR))
        return 0;
    m_pictureToolBar = bars->Add("图片查看", xtpBarFloating);
    if (!m_pictureToolBar || !m_pictureToolBar->LoadToolBar(IDR_PICTURETOOLBAR))
        return 0;
    if (loginModeIs("web")) {
        CXTPToolBar* web = bars->Add("WEBTOOLBAR", xtpBarTop);
        if (!web || !web->LoadToolBar(IDR_WEBTOOLBAR))
            return 0;
    }
    main->ShowTextBelowIcons(TRUE);
    m_pictureToolBar->ShowTextBelowIcons(TRUE);
    centreOnDesktop(m_pictureToolBar);
    // Loaded once the bars exist, so that a saved position can replace the centring above.
    LoadCommandBars(kLayoutProfile);
    // Comes after the load, because a saved layout may have the picture bar visible.
    // ShowFaxContentPane shows it again.
    m_pictureToolBar->SetVisible(FALSE);
    return 1;
}

void CMainFrame::SaveCommandBarLayout() {
    SaveCommandBars(kLayoutProfile);
}

void CMainFrame::OnCustomize() {
    showCustomizeSheet(*this, IDR_MAINMENU);
}

// The undo button of the main tool bar opens a list of the steps to undo.
LRESULT CMainFrame::OnCreateControl(WPARAM, LPARAM lParam) {
    auto* cs = reinterpret_cast<XTP_COMMANDBARS_CREATECONTROL*>(lParam);
    // Returning 0 leaves the toolkit to create its usual control. The bar id is checked too, so an
    // undo button on another bar stays as it is.
    if (!cs || cs->nID != kUndoCommand || !cs->pCommandBar ||
        cs->pCommandBar->GetBarID() != IDR_MAINTOOLBAR)
        return 0;
    auto* control = new CXTPControl(xtpControlSplitButtonPopup);
    control->SetID(kUndoCommand);
    CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(GetCommandBars());
    popup->EnableCustomization(FALSE);
    popup->SetBorders(2, 2, 2, 2);
    popup->SetShadow(FALSE);
    CXTPControl* list = popup->GetControls()->Add(xtpControlListBox, kUndoCommand, "");
    list->SetWidth(140);
    list->SetLinesMinMax(1, 6);
    list->SetMultiplSel(TRUE);
    popup->GetControls()->Add(xtpControlStatic, kUndoCommand, "")->SetWidth(140);
    control->SetCommandBar(popup);
    // The toolkit picks up the new control from this field, and the result 1 tells it that one was
    // supplied.
    cs->pControl = control;
    return 1;
}

CXTPPopupControl* CMainFrame::GetNoticePopup() {
    return &m_parts->notice;
}

// The text travels as a bare pointer, so the sender must keep it alive until this handler returns.
LRESULT CMainFrame::OnShowNoticeMessage(WPARAM wParam, LPARAM lParam) {
    return ShowNotice(reinterpret_cast<LPCSTR>(wParam), static_cast<int>(lParam));
}

LRESULT CMainFrame::ShowNotice(LPCSTR text, int height) {
    // A height of zero or less stands for 150, so a message sent with lParam 0 opens a 200 by 150
    // window.
    const int h = height > 0 ? height : 150;
    const std::string message = text ? text : "";
    CXTPPopupControl& popup = m_parts->notice;
    // The popup object is reused, so the items of the last notice must go before new ones are
    // added.
    popup.RemoveAllItems();
    const std::string logo = SysConfig::getInstance()->getLogo();
    CRect titleRect(6, 6, 170, 19);
    auto* title = new CXTPPopupItem(&titleRect, logo.c_str());
    title->SetTextAlignment(DT_LEFT);
    title->CalculateWidth();
    title->SetHyperLink(FALSE);
    popup.AddItem(title);
    CRect textRect(30, 35, 170, 100);
    auto* body = new CXTPPopupItem(&textRect, message.c_str());
    body->SetTextAlignment(DT_CENTER | DT_WORDBREAK);
    body->CalculateHeight();
    body->SetID(131);
    popup.AddItem(body);
    CRect closeRect(180, 6, 190, 19);
    auto* close = new CXTPPopupItem(&closeRect);
    close->SetIcons(IDB_NOTICE_CLOSE, 0);
    close->SetButton(TRUE);
    close->SetID(132);
    popup.AddItem(close);
    const XTPPopupPaintTheme themes[] = {xtpPopupThemeOfficeXP, xtpPopupThemeOffice2000,
                                         xtpPopupThemeOffice2003};
    // Themes 0 to 2 index the table. The range check keeps others, such as 4, from reading past
    // its end.
    popup.SetTheme(m_theme >= 0 && m_theme <= 2 ? themes[m_theme] : xtpPopupThemeMSN);
    popup.RedrawControl();
    // A popup still on screen just gets its new items. The settings below, the height among them,
    // count only when a closed one is opened.
    if (popup.GetPopupState() != xtpPopupStateClosed)
        return 0;
    popup.SetPopupAnimation(xtpPopupAnimationFade);
    popup.SetShowDelay(8000);
    popup.SetAnimateDelay(500);
    popup.SetTransparency(50);
    popup.SetPopupSize(CSize(200, h));
    popup.AllowMove(TRUE);
    popup.Show(this);
    return 1;
}

LRESULT CMainFrame::OnPopupNotify(WPARAM wParam, LPARAM) {
    // The item's id is not looked at, so a click on the message closes the notice just as the
    // close button does.
    if (wParam == XTP_PCN_ITEMCLICK)
        m_parts->notice.Close();
    return 1;
}
