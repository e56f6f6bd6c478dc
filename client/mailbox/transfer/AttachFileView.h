// The attachment pane: the files of the fax the list shows. A click opens a
// page file as the fax image document or plays a voice file in the web
// pane; the pane's commands open, save a copy and print.
#pragma once

#include <string>

#include "client/shell/frame/PaneInterfaces.h"
#include "platform/mfc/ImageList.h"
#include "platform/mfc/ListView.h"

class CMainFrame;

class CAttachFileView : public CListView, public AttachItemsPane {
    DECLARE_DYNCREATE(CAttachFileView)
  public:
    CAttachFileView();
    ~CAttachFileView() override;

    void AddAttachItem(const char* file, const char* createTime) override;
    void DeleteAllAttachItems() override { ClearAttachItems(); }
    void ClearAttachItems();
    int ItemCount() const { return m_count; }

    // The stored file of the item: the current folder's directory, the
    // name, a dot and the CreateTime; empty without a folder tree.
    std::string StoredFilePath(int item);

    void OnInitialUpdate() override;
    void OnDraw(CDC*) override {}

    void OnOpen();
    void OnSaveAs();
    void OnPrint();

  protected:
    DWORD ListStyle() const override { return LVS_ICON | LVS_SHOWSELALWAYS | LVS_SINGLESEL; }
    void OnClick(NMHDR* nm, LRESULT* result);
    void OnRClick(NMHDR* nm, LRESULT* result);
    int SelectedItem();
    void OpenAsDocument(const std::string& path);

    CImageList m_normalImages;
    CImageList m_smallImages;
    int m_count = 0;

    DECLARE_MESSAGE_MAP()
};
