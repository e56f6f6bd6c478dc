// Asks which column of the sheet holds the names and which the fax numbers.
// Both boxes offer an empty entry and "导入第001列" up to the column count;
// a typed text that is none of them is refused at OK.
#pragma once

#include "client/resources/SheetDialogIds.h"
#include "platform/mfc/Mfc.h"

class CImportAddressSelDlg : public CXTResizeDialog {
    DECLARE_DYNAMIC(CImportAddressSelDlg)
  public:
    explicit CImportAddressSelDlg(CWnd* parent = nullptr);
    enum { IDD = IDD_IMPORT_ADDRESS_SEL };

    // Set by the caller before DoModal: the sheet's column count.
    int m_nColumnCount = 0;
    // The chosen entries; empty for none.
    CString m_strNameColumn;
    CString m_strFaxColumn;

    // The column number a chosen entry names: the three characters after
    // the entry's six-byte prefix "导入第"; fallback when they are empty.
    static int ColumnNumber(const CString& entry, int fallback);
    // "导入第%03d列".
    static CString EntryText(int column);

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

  private:
    void FillColumns(int id);
    bool Offered(const CString& text) const;
};
