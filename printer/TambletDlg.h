// The printer console: install, remove, test and configure the virtual
// printer, with a status line, a progress bar and the maker's links.
#pragma once

#include "platform/mfc/Mfc.h"

class CTambletDlg : public CDialog {
    DECLARE_DYNAMIC(CTambletDlg)
  public:
    explicit CTambletDlg(CWnd* parent = nullptr);

    // Opens the printer with full access; without it the bottom texts go
    // back, the status says the printer is missing and the result is false.
    bool IsPrinterInstalled();
    // 3 saves the rectangles of the four bottom texts, 1 moves them back,
    // 0 stacks them from a tenth plus a third of the client height down.
    void LayoutBottomTexts(int mode);

    CString m_strStatus;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnInstallPrinter();
    void OnUninstallPrinter();
    void OnTestPrinter();
    void OnPrinterProperties();
    void OnHelpButton();

    // The status line shown at once.
    void SetStatus(const char* text);
    // The bar from its position to the end, one step each stepMs of the
    // clock.
    void RunProgress(int to, int stepMs);
    void ShowProgress();

    HICON m_hIcon;
    CRect m_bottom[4];
    int m_progress = 1;

    DECLARE_MESSAGE_MAP()
};

// Makes the console the application's main window and runs it modally.
void RunConsoleDialog(CWinApp* app);
