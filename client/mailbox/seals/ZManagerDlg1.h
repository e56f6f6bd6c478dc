// "电子章管理": the seals of the seal store by caption, a preview of the
// selected one with its size, adding, deleting, and the seal password
// change. As the e-seal's chooser its OK returns the selected seal's image
// path; from the main window OK only closes. One modal run on the window
// thread; the dialog holds the store while it is open.
#pragma once

#include <memory>
#include <string>

#include "client/mailbox/editor/SealDialogs.h"
#include "client/mailbox/seals/ScrollBitmap.h"
#include "client/resources/SealIds.h"
#include "client/shell/frame/PaneInterfaces.h"
#include "foundation/link/ClientEventListener.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class SealStore;

class CZManagerDlg1 : public CXTResizeDialog,
                      public ClientEventListener,
                      public CloseCaptionHolder,
                      public SealChooserDialog {
    DECLARE_DYNCREATE(CZManagerDlg1)
  public:
    explicit CZManagerDlg1(CWnd* parent = nullptr);
    ~CZManagerDlg1() override;
    enum { IDD = IDD_SEAL_MANAGER };

    void SetCloseCaption(LPCSTR caption) override { m_okCaption = caption; }
    void SetOkCaption(const char* caption) override { m_okCaption = caption; }
    std::string SelectedSealPath() const override { return m_selectedPath; }
    const std::string& SizeLine() const { return m_sizeLine; }

    // The manager never enters the listener list.
    int onDisconnect() override { return 1; }
    int onReceive(MCP::Event*) override { return 1; }
    int onProcess(MCP::Event*) override { return 1; }

  protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnSelchangeSealList();
    void OnDblclkSealList();
    void OnAddSeal();
    void OnDeleteSeal();
    void OnChangePassword();
    void OnDestroy();
    int currentPosition() const;
    void fillList();
    void enableChanges();
    void showText(UINT id);

    std::string m_okCaption;
    std::string m_selectedPath;
    std::string m_sizeLine;
    std::unique_ptr<SealStore> m_store;
    CScrollBitmap m_preview;

    DECLARE_MESSAGE_MAP()
};
