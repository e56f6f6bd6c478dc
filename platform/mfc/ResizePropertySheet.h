// The toolkit's resizable property sheet: the sheet gets a sizing frame;
// its tab control grows with it, the buttons keep to the bottom-right
// corner, and every page that was made is fitted to the tab's display area,
// so that the page's own resize ties apply.
#pragma once

#include "platform/mfc/ResizeDialog.h"

class CXTResizePropertySheet : public CPropertySheet {
    DECLARE_DYNAMIC(CXTResizePropertySheet)
  public:
    explicit CXTResizePropertySheet(LPCSTR caption = nullptr, CWnd* parent = nullptr,
                                    UINT startPage = 0, UINT flags = 0);
    explicit CXTResizePropertySheet(UINT captionId, CWnd* parent = nullptr, UINT startPage = 0,
                                    UINT flags = 0);

  protected:
    const vplat::mfc::DialogTemplate* GetTemplate() const override;
    BOOL OnInitDialog() override;
    void OnSize(UINT type, int cx, int cy);
    void FitPages();

    UINT m_nFlags = 0;
    vplat::mfc::ResizeLayout m_layout;

    DECLARE_MESSAGE_MAP()
};
