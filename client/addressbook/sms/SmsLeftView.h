// The SMS window's left pane: a caption strip over a tree of the template
// books and their folders from sms.xml in the current folder, filled once
// when the pane is made. Each item carries its kind; the kind of the item
// last selected decides whether the new-folder command is enabled. Window
// thread.
#pragma once

#include "foundation/xml/XmlDocument.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/Mfc.h"

class CSmsLeftView : public CView {
    DECLARE_DYNCREATE(CSmsLeftView)
  public:
    enum ItemKind { kNotice = 0, kBook = 1, kFolder = 2 };

    CSmsLeftView();
    ~CSmsLeftView() override;

    int currentKind() const { return m_curKind; }
    CTreeCtrl& treeForTesting() { return m_tree; }
    CXTCaption& captionForTesting() { return m_caption; }

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnSysColorChange();
    void OnSelchanged(NMHDR* nm, LRESULT* result);
    void OnNewFolder();
    void OnUpdateNewFolder(CCmdUI* cmdUI);

    void loadTemplates();
    HTREEITEM insert(const char* text, int image, int kind, HTREEITEM parent);

    CXTCaption m_caption;
    CTreeCtrl m_tree;
    CImageList m_images;
    XmlDocument m_doc;
    int m_curKind = kNotice;

    DECLARE_MESSAGE_MAP()
};
