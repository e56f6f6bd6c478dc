// The save dialog of a print job: the platform's save-as dialog with the
// tool's template below it (the printer-properties button and two links),
// on top of every other window, keeping the text of its file-type box.
#pragma once

#include "platform/mfc/Mfc.h"

class CFileDialogEx : public CFileDialog {
    DECLARE_DYNAMIC(CFileDialogEx)
  public:
    CFileDialogEx(LPCSTR fileName, DWORD flags, LPCSTR filter, CWnd* parent = nullptr);
    int DoModal() override;

    // The file-type box's text when the dialog closed, at most 19 bytes
    // ("TIFF files (*.tif)").
    const CString& GetFileTypeText() const { return m_typeText; }

  protected:
    BOOL OnInitDialog() override;
    void OnTypeChange() override;
    void OnPrinterProperties();
    void KeepTypeText();

    CString m_typeText;

    DECLARE_MESSAGE_MAP()
};
