// The SMS window's text pane: the rich-text view as it is.
#pragma once

#include "platform/mfc/RichEditView.h"

class CSmsEditView : public CRichEditView {
    DECLARE_DYNCREATE(CSmsEditView)
};
