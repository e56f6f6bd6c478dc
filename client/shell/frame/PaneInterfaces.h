// What the main window needs of the mailbox's windows, which are made by
// their run-time class name and come from another part of the client: the
// folder tree and the seal manager implement these next to their window
// base class, and the frame finds them with dynamic_cast.
#pragma once

#include "platform/mfc/Mfc.h"

// The folder tree pane (run-time class "CLeftView"). Window thread.
class FolderTreePane {
  public:
    // The element path ("Account[%d]") of the selected account, empty when
    // none; kept by the tree while it lives.
    virtual const char* GetCurAccountPath() = 0;
    // True when the selected item is a folder of that Type.
    virtual BOOL IsCurFolderType(const char* type) = 0;
    // Refreshes the account items' texts from the account store.
    virtual void UpdateAccountItems() = 0;
    // The command-bar theme number 0 to 5.
    virtual void SetTheme(int theme) = 0;

  protected:
    ~FolderTreePane() = default;
};

// The seal manager dialog (run-time class "CZManagerDlg1"): the caption of
// its close button, set before it is shown.
class CloseCaptionHolder {
  public:
    virtual void SetCloseCaption(LPCSTR caption) = 0;

  protected:
    ~CloseCaptionHolder() = default;
};

// The object is of the class named or derives from it.
bool isKindOfClassName(const CObject* object, const char* className);
// A new object of the class named when it is a window of that kind; null
// when the class is not registered.
CDialog* newDialogByName(const char* className);

// The attachment pane (run-time class "CAttachFileView"): the fax list hands
// it the files of the record it shows.
class AttachItemsPane {
  public:
    virtual void DeleteAllAttachItems() = 0;
    // A stored page file: its File and the record's CreateTime.
    virtual void AddAttachItem(const char* file, const char* createTime) = 0;

  protected:
    ~AttachItemsPane() = default;
};
