/*
 * Turns the two Windows help messages into WinHelp calls, one showing help for a control and one
 * showing the help menu. Both pass the table of the derived dialog, which must stay valid during
 * the call.
 */
#include "client/addressbook/book/CSDialog.h"

// clang-format off
BEGIN_MESSAGE_MAP(CCSDialog, CXTResizeDialog)
    ON_MESSAGE(WM_HELP, OnHelp)
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
END_MESSAGE_MAP()
// clang-format on

CCSDialog::CCSDialog(UINT templateId, CWnd* parent) : CXTResizeDialog(templateId, parent) {}

BOOL CCSDialog::OnInitDialog() {
    CXTResizeDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_CONTEXTHELP);
    return TRUE;
}

LRESULT CCSDialog::OnHelp(WPARAM, LPARAM lParam) {
    // For WM_HELP lParam points to a HELPINFO, whose hItemHandle is the control asked about.
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info)
        ::WinHelpA(static_cast<HWND>(info->hItemHandle), vplat::mfc::defaultHelpFilePath().c_str(),
                   HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(getHelpIdTable()));
    return 0;
}

LRESULT CCSDialog::OnContextMenu(WPARAM wParam, LPARAM) {
    ::WinHelpA(reinterpret_cast<HWND>(wParam), vplat::mfc::defaultHelpFilePath().c_str(),
               HELP_CONTEXTMENU, reinterpret_cast<ULONG_PTR>(getHelpIdTable()));
    return 0;
}
