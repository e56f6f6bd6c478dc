// "添加电子章": a caption and a browsed seal image (BMP or TIFF whose every
// page is 1 bit per pixel). OK needs a browsed file: a name typed by hand
// names no file.
#pragma once

#include "client/resources/SealIds.h"
#include "platform/mfc/Mfc.h"
#include "platform/mfc/ResizeDialog.h"

class CZAddDlg : public CXTResizeDialog {
    DECLARE_DYNAMIC(CZAddDlg)
  public:
    explicit CZAddDlg(CWnd* parent = nullptr);
    enum { IDD = IDD_SEAL_ADD };

    CString m_strCaption;
    CString m_strFileName;
    // Set only by browsing.
    CString m_strFullPath;

    // Whether the file can be a seal: its name holds ".tif" or ".bmp" after
    // the first character (case-sensitive) and every page is 1-bit.
    static bool IsSealImage(const char* path, const char* name);

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnBrowse();

    DECLARE_MESSAGE_MAP()
};
