// What the page view's e-seal command asks of the seal dialogs: the seal
// password gate and the seal chooser. By default they are the seal classes
// made by run-time class name ("CPasswordDlg1", "CZManagerDlg1"); while
// either is not linked the command stamps nothing. Window thread only.
#pragma once

#include <string>

class CWnd;

// The seal chooser dialog's side: the caller's OK caption before it opens,
// the chosen seal image's path after it closed with OK.
class SealChooserDialog {
  public:
    virtual ~SealChooserDialog() = default;
    virtual void SetOkCaption(const char* caption) = 0;
    virtual std::string SelectedSealPath() const = 0;
};

class SealDialogs {
  public:
    virtual ~SealDialogs() = default;
    // True when the gate closed with OK.
    virtual bool PasswordAccepted(CWnd* parent) = 0;
    // The chosen seal image's path; "" for Cancel.
    virtual std::string ChooseSeal(CWnd* parent, const char* okCaption) = 0;
};

// The dialogs the command uses; a test may put its own in place (nullptr
// restores the default). The caller keeps ownership.
SealDialogs& sealDialogs();
void setSealDialogsForTesting(SealDialogs* dialogs);
