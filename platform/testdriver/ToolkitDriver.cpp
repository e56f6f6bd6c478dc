// The test driver's hands on the toolkit's pieces: command bars, menu bars,
// the pop-up notice, the HTML view and status panes.
#include <gtest/gtest.h>

#include "platform/testdriver/TestDriver.h"

namespace vplat {

namespace {

// Drives command bars, menus, pop-up notices and views the way a user would, by finding the wanted
// piece and clicking the centre of its rectangle. The clicking methods look the target up first
// and, when it is missing, record a test failure and return false, so a test carries on to its
// next check. A command in the menu bar is located by searching the menus, submenus included,
// before the one that holds it is clicked. The two reading methods, for pane text and control
// state, report no failure and answer with empty or default values for a null bar.
bool menuHolds(HMENU menu, UINT command) {
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        if (::GetMenuItemID(menu, i) == command)
            return true;
        if (HMENU sub = ::GetSubMenu(menu, i); sub && menuHolds(sub, command))
            return true;
    }
    return false;
}

}  // namespace

bool TestDriver::clickCommand(CXTPCommandBar* bar, UINT command) {
    CXTPControl* c = bar ? bar->GetControls()->FindControl(command) : nullptr;
    if (!c || !c->IsVisible()) {
        ADD_FAILURE() << "no control of command " << command << " on the bar";
        return false;
    }
    return clickAt(bar->m_hWnd, c->GetRect().CenterPoint());
}

bool TestDriver::chooseMenuCommand(CXTPFrameWnd* frame, UINT command) {
    CXTPCommandBars* bars = frame ? frame->GetCommandBars() : nullptr;
    CXTPMenuBar* menuBar = bars ? bars->GetMenuBar() : nullptr;
    if (!menuBar) {
        ADD_FAILURE() << "the frame has no menu bar";
        return false;
    }
    CMenu* menu = menuBar->GetMenu();
    // Two counters run here because only pop-up controls have a submenu: with a pop-up, a plain
    // button and another pop-up, the controls 0 and 2 pair with submenus 0 and 1.
    for (int i = 0, popup = 0; i < menuBar->GetControls()->GetCount(); ++i) {
        CXTPControl* c = menuBar->GetControls()->GetAt(i);
        if (!c->IsPopup())
            continue;
        CMenu* sub = menu->GetSubMenu(popup++);
        if (!sub || !menuHolds(sub->m_hMenu, command))
            continue;
        // The choice is made before the click, so it is already in place when the menu opens.
        choosePopupMenuItem(command);
        return clickAt(menuBar->m_hWnd, c->GetRect().CenterPoint());
    }
    ADD_FAILURE() << "no menu of the menu bar holds command " << command;
    return false;
}

bool TestDriver::clickPopupItem(CXTPPopupControl* popup, int itemId) {
    if (!popup || !popup->m_hWnd) {
        ADD_FAILURE() << "the pop-up notice is not shown";
        return false;
    }
    for (int i = 0; i < popup->GetItemCount(); ++i)
        if (popup->GetItem(i)->GetID() == itemId)
            return clickAt(popup->m_hWnd, popup->GetItem(i)->GetRect().CenterPoint());
    ADD_FAILURE() << "the pop-up notice has no item " << itemId;
    return false;
}

bool TestDriver::completeNavigation(CHtmlView* view) {
    if (!view || !view->completeNavigationForTesting()) {
        ADD_FAILURE() << "the view is loading nothing";
        return false;
    }
    // Runs what the finished load has queued, so the caller sees its effects on return.
    pump();
    return true;
}

std::string TestDriver::paneText(CStatusBar* bar, int index) {
    return bar ? std::string(static_cast<LPCSTR>(bar->GetPaneText(index))) : std::string();
}

mfc::CommandState TestDriver::controlState(CXTPCommandBar* bar, UINT command) {
    mfc::CommandState state;
    CXTPControl* c = bar ? bar->GetControls()->FindControl(command) : nullptr;
    // A missing control yields the default state without a test failure, unlike in clickCommand.
    if (!c)
        return state;
    state.enabled = c->GetEnabled();
    state.checked = c->GetChecked() ? 1 : 0;
    state.text = static_cast<LPCSTR>(c->GetCaption());
    return state;
}

}  // namespace vplat
