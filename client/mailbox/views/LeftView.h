// The folder tree: the left pane of the main window. Each account of
// account.xml with its mailbox folders and their record counts; it keeps the
// selected account and folder paths, tells the fax list to refill, guards a
// locked account with the access password and offers the pack commands.
// Window thread.
#pragma once

#include <string>

#include "client/shell/frame/PaneInterfaces.h"
#include "platform/mfc/Caption.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/Mfc.h"

class CLeftView : public CView, public FolderTreePane {
    DECLARE_DYNCREATE(CLeftView)
  public:
    CLeftView();
    ~CLeftView() override;

    const char* GetCurAccountPath() override { return m_szCurAccountPath; }
    // Empty until a folder has been selected.
    const char* GetCurFolderPath() const { return m_szCurPath; }
    BOOL IsCurFolderType(const char* type) override;
    BOOL IsTrashFolder() { return IsCurFolderType("trashbox"); }
    void UpdateAccountItems() override;
    void SetTheme(int theme) override;
    // Rebuilds every item from the account store.
    void BuildTree();
    BOOL IsUnlocked() const { return m_unlocked; }

    CTreeCtrl& GetTree() { return m_tree; }
    CXTCaption& GetCaption() { return m_caption; }

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnSysColorChange();
    void OnSelchanged(NMHDR* nm, LRESULT* result);
    void OnClickTree(NMHDR* nm, LRESULT* result);
    void OnRClickTree(NMHDR* nm, LRESULT* result);
    LRESULT OnSetFolderText(WPARAM wParam, LPARAM lParam);
    void OnBackup();
    void OnRestore();
    void OnImport();
    void OnExport();
    void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    void OnUpdateFolderProperties(CCmdUI* cmdUI);

  private:
    // The account path of the item's account ("" when none matches).
    std::string accountOfItem(HTREEITEM accountItem);
    std::string folderOfItem(const std::string& accountPath, HTREEITEM folderItem);
    void postRefreshList();
    bool CreateImages();

    CXTCaption m_caption;
    CImageList m_images;
    CTreeCtrl m_tree;
    HTREEITEM m_accountItem = nullptr;
    int m_rightClickedKind = 0;
    int m_unlocked = 0;
    char m_szCurPath[1024] = {};
    char m_szCurAccountPath[1024] = {};

    DECLARE_MESSAGE_MAP()
};
