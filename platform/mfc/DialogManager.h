// The platform's dialog manager as the class library uses it: the window
// classes of the standard and common controls, windows made from dialog
// templates, the keyboard of dialogs (Tab, Enter, Escape) and the tab order.
// Owner thread of the dialog for everything but registerControlClasses.
#pragma once

#include "platform/mfc/Resources.h"
#include "platform/user/User.h"

class CWnd;

namespace vplat::mfc {

// Registers the control classes once per process ("Static", "Button",
// "Edit", "ListBox", "ComboBox", the common controls and the dialog class
// "#32770"). Any thread.
void registerControlClasses();

// The dialog window of the template, attached to the object, with its
// controls and its font, not yet shown and not yet initialised (no
// WM_INITDIALOG). child: a page inside another window (parent) rather than a
// top-level dialog owned by parent. nullptr when a control cannot be made.
HWND createDialogWindow(CWnd* object, const DialogTemplate& dlg, HWND parent, bool child);
// The font a dialog window was made with (the dialog keeps it until it is
// destroyed).
HFONT dialogFont(HWND dialog);
// Dialog units to pixels for the font.
void dialogBaseUnits(HFONT font, int* baseX, int* baseY);

// The keys a dialog handles itself: Tab and Shift+Tab move the focus along
// the tab order, Enter presses the default button, Escape cancels, Alt with
// a control's mnemonic (the letter alone where the focus takes no
// characters) acts on that control. TRUE when the message was the dialog's.
BOOL isDialogMessage(HWND dialog, MSG* msg);
// The next (or previous) control with WS_TABSTOP that is visible and
// enabled, after control (nullptr: from the start), wrapping around.
HWND nextTabItem(HWND dialog, HWND control, bool previous);
// Moves the focus to the control as the dialog manager does (an edit
// control's text selected).
void setDialogFocus(HWND control);
// The id of the default push button (DM_GETDEFID), IDOK when none.
int defaultButtonId(HWND dialog);

}  // namespace vplat::mfc
