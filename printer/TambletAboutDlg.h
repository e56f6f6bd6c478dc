// The console's about box; its text is a setting ([about] text).
#pragma once

#include "platform/mfc/Mfc.h"

class CTambletAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CTambletAboutDlg)
  public:
    explicit CTambletAboutDlg(CWnd* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
};
