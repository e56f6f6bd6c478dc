// The SMS window's recipient bar: a label button, the recipient field, a
// button beside it and the note on message length, made in code on the
// empty template 164 and placed again at every resize. Every command of its
// controls goes to the frame, which handles none. Window thread.
#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/DialogBar.h"

class CSmsSubjectBar : public CDialogBar {
    DECLARE_DYNAMIC(CSmsSubjectBar)
  public:
    static constexpr int kHeight = 50;

    CSmsSubjectBar();
    BOOL Create(CFrameWnd* parent);

    CEdit& recipientField() { return m_recipient; }

  protected:
    void OnSize(UINT type, int cx, int cy);
    DECLARE_MESSAGE_MAP()

  private:
    BOOL CreateControls();

    CButton m_label;
    CEdit m_recipient;
    CButton m_button;
    CButton m_note;
};
