// Asks for the name of the sheet an Excel import reads.
#pragma once

#include "client/resources/SheetDialogIds.h"
#include "platform/mfc/Mfc.h"

class CInputSheetNameDlg : public CXTResizeDialog {
    DECLARE_DYNAMIC(CInputSheetNameDlg)
  public:
    explicit CInputSheetNameDlg(CWnd* parent = nullptr);
    enum { IDD = IDD_INPUT_SHEETNAME };

    // What was typed, possibly empty; "Sheet1" until then.
    CString m_strSheetName;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};
