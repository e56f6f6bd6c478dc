// A resizable dialog that offers context help on its controls: the title
// bar's question mark, and WM_HELP and WM_CONTEXTMENU handed to the help
// engine with the dialog's table of (control id, help context id) pairs.
#pragma once

#include "platform/mfc/ContextHelp.h"
#include "platform/mfc/Mfc.h"

class CCSDialog : public CXTResizeDialog {
  public:
    CCSDialog(UINT templateId, CWnd* parent);

  protected:
    // Pairs of numbers ended by (0, 0), as the help engine takes them.
    virtual const DWORD* getHelpIdTable() const = 0;

    BOOL OnInitDialog() override;
    LRESULT OnHelp(WPARAM wParam, LPARAM lParam);
    LRESULT OnContextMenu(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
