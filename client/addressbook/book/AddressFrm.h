// The address book window: a frame with the tree of books and groups on
// the left, the card list on the right, a menu bar, a tool bar and a status
// bar. The frame routes the card, folder, import and export commands to the
// pane that carries them out. Its own window thread (CAddressThread).
#pragma once

#include <memory>
#include <string>

#include "platform/mfc/Mfc.h"

class CAddrLeftView;
class CAddrListView;

class CAddressFrm : public CXTPFrameWnd {
    DECLARE_DYNCREATE(CAddressFrm)
  public:
    CAddressFrm();
    ~CAddressFrm() override;

    CAddrListView* getListView() const;
    CAddrLeftView* getLeftView() const;
    // Card imports into the tree's current folder (no save); false when a
    // pane is missing or the folder is not there.
    bool importCard(const char* number, const char* name);
    bool importNumber(const char* token);
    CStatusBar& statusBarForTesting() { return m_wndStatusBar; }

  protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    int OnCreate(LPCREATESTRUCT cs);
    void OnClose();

    void OnNewCard();
    void OnNewGroup();
    void OnNewFolder();
    void OnProperties();
    void OnDelete();
    void OnFind();
    void OnFileClose();
    void OnAddressSync();
    void OnCustomize();
    void OnImportText();
    void OnImportNumberName();
    void OnImportAddressXml();
    void OnImportExcel();
    void OnExportAddressXml();
    void OnExportExcel();
    void OnUpdateFolderCommand(CCmdUI* cmdUI);
    void OnUpdateNewGroup(CCmdUI* cmdUI);
    void OnUpdateNewFolder(CCmdUI* cmdUI);
    void OnUpdateAlways(CCmdUI* cmdUI);

    // The file the open or save dialog chose; empty for Cancel.
    std::string chooseFile(bool open, const char* filter);
    void refillCurrentFolder();
    bool createBars();

    CStatusBar m_wndStatusBar;
    CXTPSplitterWnd m_wndSplitter;

    DECLARE_MESSAGE_MAP()
};

// The window thread of one address book window.
class CAddressThread : public CWinThread {
    DECLARE_DYNCREATE(CAddressThread)
  public:
    BOOL InitInstance() override;
};
