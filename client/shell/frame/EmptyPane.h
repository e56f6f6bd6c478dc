// The pane the main window shows in a place whose class is not linked into
// the program (the mailbox's panes while they are built elsewhere): a view
// that paints only the window colour.
#pragma once

#include "platform/mfc/Mfc.h"

class CEmptyPane : public CView {
    DECLARE_DYNCREATE(CEmptyPane)
  public:
    CEmptyPane() = default;
    void OnDraw(CDC* dc) override;
};
