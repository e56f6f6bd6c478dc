// The console's about box: the tool and its version, the product it serves,
// the maker's rights notice and the maker's links, as the console shows
// them. The tool's line and the notice are settings ([about] text, rights).
#pragma once

#include "platform/mfc/Mfc.h"

class CTambletAboutDlg : public CDialog {
    DECLARE_DYNAMIC(CTambletAboutDlg)
  public:
    explicit CTambletAboutDlg(CWnd* parent = nullptr);

  protected:
    BOOL OnInitDialog() override;
};
