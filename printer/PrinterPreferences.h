// The printer's preferences (paper and orientation), kept by the print
// system as the printer's device mode; behind the console's properties
// button and the save dialog's button 1005.
#pragma once

#include "platform/mfc/Mfc.h"

class CPrinterPreferencesDlg : public CDialog {
    DECLARE_DYNAMIC(CPrinterPreferencesDlg)
  public:
    CPrinterPreferencesDlg(short paperSize, short orientation, CWnd* parent);

    short m_paperSize;
    short m_orientation;

  protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
};

// Opens the printer with full access, shows its preferences with the owner
// and keeps what the user chose; false when the printer cannot be opened
// or the choice cannot be kept.
bool ShowPrinterPreferences(HWND owner);
