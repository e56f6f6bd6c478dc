// The preview pane's rich-edit child. It is made without a size and never
// given one; gaining or losing the focus repaints the whole pane.
#pragma once

#include "platform/mfc/Controls.h"

class CPreviewEdit : public CRichEditCtrl {
    DECLARE_DYNAMIC(CPreviewEdit)
  protected:
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);

    DECLARE_MESSAGE_MAP()
};
