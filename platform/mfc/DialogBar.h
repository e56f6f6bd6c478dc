// The class library's dialog bar: a control bar as tall as its dialog
// template whose controls' commands and notifications are the frame's.
#pragma once

#include "platform/mfc/Frame.h"

class CDialogBar : public CControlBar {
    DECLARE_DYNAMIC(CDialogBar)
  public:
    // A child bar of the parent with the size of the template (its controls
    // are left to the caller); FALSE without a parent or a template.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    int CalcHeight() const override { return m_height; }
    // Updates of the bar's own controls are the owner's business.
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    // While the bar has a parent, everything routed to it is the parent's:
    // the parent's answer is the bar's.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  protected:
    int m_height = 0;
};
