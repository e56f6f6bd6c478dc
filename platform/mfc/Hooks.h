// Where the user meets the layer: message boxes, file dialogs and modal
// loops call these hooks, which the test driver installs to play the user.
// Without a hook a message box logs its text on the error stream and takes
// its safe answer (No or Cancel where it has one, else OK or Abort), a
// file dialog is cancelled (unless file dialogs are shown, below) and a
// modal loop simply waits for messages.
// Hooks are process-wide; they run on the thread that shows the box or
// dialog. Installing returns the previous hook.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/win32/Types.h"

class CWnd;

namespace vplat::mfc {

struct MessageBoxRequest {
    HWND owner;
    std::string text;     // GBK
    std::string caption;  // GBK
    UINT type;            // MB_*
};
// Returns the button chosen (IDOK, IDCANCEL, IDYES, ...).
using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

struct FileDialogRequest {
    bool open = true;    // open or save
    std::string title;   // GBK, empty for the default
    std::string filter;  // "Text (*.txt)|*.txt||" form
    std::string defaultExt;
    std::string initialDir;
    std::string fileName;  // the name proposed
    DWORD flags = 0;       // OFN_*
    // The answer: the chosen paths (system paths, GBK); several only with
    // OFN_ALLOWMULTISELECT.
    std::vector<std::string> chosen;
    int filterIndex = 1;
    // The dialog's frame while the user answers, when the program added a
    // template to it (its child dialog holds the template's controls);
    // nullptr otherwise.
    HWND dialog = nullptr;
};
// True when the user chose (request.chosen filled), false for Cancel.
using FileDialogHook = std::function<bool(FileDialogRequest&)>;
FileDialogHook setFileDialogHook(FileDialogHook hook);
// Whether a file dialog without a hook comes up as the layer's own modal
// dialog, for a user who sees the screen (the display turns it on); the
// previous setting. Off, such a dialog is cancelled at once.
bool setFileDialogsShown(bool shown);
bool fileDialogsShown();

struct FontDialogRequest {
    DWORD flags = 0;  // CF_*
    // The font the dialog opens with; none unless CF_INITTOLOGFONTSTRUCT.
    bool hasInitial = false;
    LOGFONTA initial{};
    // The answer: the font the user chose.
    LOGFONTA chosen{};
};
// True when the user chose (request.chosen filled), false for Cancel.
using FontDialogHook = std::function<bool(FontDialogRequest&)>;
FontDialogHook setFontDialogHook(FontDialogHook hook);

struct PrintDialogRequest {
    // The printer proposed (the default printer) and the pages the job has.
    std::string printer;  // GBK
    int minPage = 1, maxPage = 1;
    // The answer: the printer and either all pages or fromPage to toPage.
    bool allPages = true;
    int fromPage = 1, toPage = 1;
};
// True when the user chose to print (request answered), false for Cancel.
using PrintDialogHook = std::function<bool(PrintDialogRequest&)>;
PrintDialogHook setPrintDialogHook(PrintDialogHook hook);

// Called whenever the modal loop of a dialog has nothing left to handle,
// with the dialog; the first call comes once the dialog is shown.
using ModalIdleHook = std::function<void(CWnd* dialog)>;
ModalIdleHook setModalIdleHook(ModalIdleHook hook);

// For the layer itself.
MessageBoxHook messageBoxHook();
FileDialogHook fileDialogHook();
FontDialogHook fontDialogHook();
PrintDialogHook printDialogHook();
ModalIdleHook modalIdleHook();

}  // namespace vplat::mfc
