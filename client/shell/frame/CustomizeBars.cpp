/*
 * Builds the sheet and its options page as locals, fills the command categories from the menu and
 * runs it.
 */
#include "client/shell/frame/CustomizeBars.h"

#include "platform/mfc/CustomizeSheet.h"

void showCustomizeSheet(CXTPFrameWnd& frame, UINT menuId) {
    CXTPCommandBars* bars = frame.GetCommandBars();
    if (!bars)
        return;
    CXTPCustomizeSheet sheet(bars, &frame);
    CXTPCustomizeOptionsPage options(&sheet);
    sheet.AddPage(&options);
    CXTPCustomizeCommandsPage* commands = sheet.GetCommandsPage();
    commands->AddCategories(menuId);
    commands->InsertAllCommandsCategory();
    commands->InsertBuiltInMenus(menuId);
    commands->InsertNewMenuCategory();
    // Modal, so the local sheet and page outlive their use.
    sheet.DoModal();
}
