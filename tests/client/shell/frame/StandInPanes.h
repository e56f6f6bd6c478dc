// Stand-ins for the mailbox's panes, registered by name as the mailbox's
// own classes will be, so the main window finds them in their places.
#pragma once

#include <string>
#include <vector>

#include "client/shell/frame/PaneInterfaces.h"
#include "platform/mfc/Mfc.h"

class CLeftView : public CView, public FolderTreePane {
    DECLARE_DYNCREATE(CLeftView)
  public:
    const char* GetCurAccountPath() override { return accountPath.c_str(); }
    BOOL IsCurFolderType(const char* type) override { return folderType == type; }
    void UpdateAccountItems() override { ++updates; }
    void SetTheme(int theme) override { themes.push_back(theme); }

    std::string accountPath = "Account[0]";
    std::string folderType = "faxbox";
    int updates = 0;
    std::vector<int> themes;
};

// Counts the refreshes posted to it.
class CDrelo1View : public CView {
    DECLARE_DYNCREATE(CDrelo1View)
  public:
    int refreshes = 0;

  protected:
    LRESULT OnRefreshFaxList(WPARAM, LPARAM) {
        ++refreshes;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

class CFaxContentView : public CView {
    DECLARE_DYNCREATE(CFaxContentView)
};

class CAttachFileView : public CView {
    DECLARE_DYNCREATE(CAttachFileView)
};
