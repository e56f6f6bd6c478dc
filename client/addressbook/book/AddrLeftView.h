// The left pane of the address book window: the local books with their
// folders, then the enterprise and personal roots of the network address
// book with their groups. Each item carries its kind and its book and
// folder positions, so that folder commands act on the item the user chose
// even where names repeat; the items are renewed after every change of the
// books' structure. Window thread.
#pragma once

#include <string>
#include <vector>

#include "client/addressbook/book/AddressBookFile.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/Mfc.h"

class CAddrListView;

class CAddrLeftView : public CView {
    DECLARE_DYNCREATE(CAddrLeftView)
  public:
    enum ItemKind {
        kNone = 0,
        kBook = 1,
        kFolder = 2,
        kNetRoot = 3,
        kEnterprise = 4,
        kPersonal = 5
    };

    CAddrLeftView();
    ~CAddrLeftView() override;

    // "AddressBook[%d]/Folder[%d]" of the selected local folder, or "";
    // valid until the next call.
    const char* getCurrentFolderPath();
    bool isFolderSelected() const;
    // The kind of the item last selected or right-clicked.
    int currentKind() const { return m_curKind; }
    // The book positions of the selected item (-1 when it is no local item).
    int selectedBook() const;
    void reloadDocument();
    void exportTo(const char* path);
    CAddrListView* getListView() const;

    void OnFolderProperties();
    void OnDeleteFolder();
    void OnNewFolder();

    CTreeCtrl& treeForTesting() { return m_tree; }

  protected:
    struct Node {
        int kind = kNone;
        int book = -1;
        int folder = -1;
    };

    int OnCreate(LPCREATESTRUCT cs);
    void OnDestroy();
    void OnSize(UINT type, int cx, int cy);
    void OnSysColorChange();
    void OnSelchanged(NMHDR* nm, LRESULT* result);
    void OnRClickTree(NMHDR* nm, LRESULT* result);
    void OnRButtonDown(UINT flags, CPoint point);
    LRESULT OnBookChanged(WPARAM wParam, LPARAM lParam);

    void loadBooks();
    void loadNetworkGroups();
    void addGroups(bool enterprise, HTREEITEM root);
    HTREEITEM insert(const std::string& text, int image, const Node& node, HTREEITEM parent,
                     HTREEITEM after);
    const Node* nodeOf(HTREEITEM item) const;
    void showMenu();

    CXTCaption m_caption;
    CTreeCtrl m_tree;
    CImageList m_images;
    std::vector<Node> m_nodes;                   // item data is a position + 1
    std::vector<AddressBookFile::Book> m_shown;  // the books the items show
    bool m_loaded = false;
    std::string m_folderPath;
    int m_curKind = kNone;
    HTREEITEM m_enterpriseRoot = nullptr;
    HTREEITEM m_personalRoot = nullptr;
    HTREEITEM m_missingItem = nullptr;

    DECLARE_MESSAGE_MAP()
};
