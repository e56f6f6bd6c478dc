// A view that is a rich-text field: CRichEditView holds one multi-line
// rich edit control that fills its client area and takes the focus with
// the view. Printing the text is not modelled: the view handles none of the
// print commands. Window thread.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/Frame.h"

// The rich edit control's id inside its view.
#define AFX_IDW_RICHEDIT 0xE901

class CRichEditView : public CView {
    DECLARE_DYNAMIC(CRichEditView)
  public:
    CRichEditCtrl& GetRichEditCtrl() { return m_edit; }
    const CRichEditCtrl& GetRichEditCtrl() const { return m_edit; }

  protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* old);

    CRichEditCtrl m_edit;

    DECLARE_MESSAGE_MAP()
};
